#include "frontend/gpu_cache.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <deque>
#include <vector>
#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif
#ifndef __EMSCRIPTEN__
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#endif

#include "frontend/gl_util.h"

namespace Frontend {

#ifdef __linux__
constexpr int kBackgroundNice = 10;
#endif

// Runs deferred textures' makers off the main thread; on the page, which
// has one thread, it makes one a frame on it instead.
class PictureMaker {
public:
    // The key only names the entry and is never dereferenced here. The weak pointer lets a texture
    // die while its job is still queued.
    struct Job {
        const Engine::Texture* key;
        std::weak_ptr<Engine::Texture> source;
        Engine::Texture::Maker make;
    };
    struct Made {
        const Engine::Texture* key;
        std::weak_ptr<Engine::Texture> source;
        std::unique_ptr<Engine::Texture> pixels;  // null: the maker failed
    };

    ~PictureMaker() {
#ifndef __EMSCRIPTEN__
        {
            // Setting the flag under the lock keeps the worker from missing the wake-up between
            // testing its condition and going to sleep. A job already running is finished before
            // join returns; queued ones are dropped.
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
#endif
    }

    void Ask(Job job) {
#ifdef __EMSCRIPTEN__
        jobs_.push_back(std::move(job));
#else
        {
            std::lock_guard<std::mutex> lock(mutex_);
            jobs_.push_back(std::move(job));
            // The thread starts with the first job, so a run without deferred textures has none.
            // It blocks on the mutex until this scope ends.
            if (!thread_.joinable()) thread_ = std::thread([this] { Work(); });
        }
        wake_.notify_one();
#endif
    }

    // At most `most` of what is made, oldest first.
    std::vector<Made> Take(size_t most) {
        std::vector<Made> taken;
#ifdef __EMSCRIPTEN__
        if (!jobs_.empty() && most > 0) {
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            taken.push_back(Run(std::move(job)));
        }
#else
        std::lock_guard<std::mutex> lock(mutex_);
        while (!made_.empty() && taken.size() < most) {
            taken.push_back(std::move(made_.front()));
            made_.pop_front();
        }
#endif
        return taken;
    }

#ifndef __EMSCRIPTEN__
    // At most `most` of what is made for `keys`, oldest first; the rest stay.
    std::vector<Made> TakeOnly(const std::set<const Engine::Texture*>& keys, size_t most) {
        std::vector<Made> taken;
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = made_.begin(); it != made_.end() && taken.size() < most;) {
            if (keys.count(it->key) == 0) {
                ++it;
                continue;
            }
            taken.push_back(std::move(*it));
            it = made_.erase(it);
        }
        return taken;
    }
#endif

    // Shared by the worker and by the make-at-once path in Get. A maker that returns false and one
    // that leaves no pixels come out alike, as null.
    static Made Run(Job job) {
        auto pixels = std::make_unique<Engine::Texture>();
        if (!job.make(*pixels) || !pixels->HasPixels()) pixels.reset();
        return {job.key, std::move(job.source), std::move(pixels)};
    }

private:
#ifndef __EMSCRIPTEN__
    void Work() {
#ifdef __linux__
        // Behind the main thread: a window's first frame compiles its shaders
        // while this makes the pictures it has not shown yet.
        setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kBackgroundNice);
#endif
        std::unique_lock<std::mutex> lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            if (stop_) return;
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            Made made = Run(std::move(job));
            lock.lock();
            made_.push_back(std::move(made));
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Made> made_;
    bool stop_ = false;
    std::thread thread_;
#endif
    std::deque<Job> jobs_;
};

namespace {

// Each upload of a big picture costs the main thread a few milliseconds.
constexpr size_t kUploadsPerFrame = 2;
#ifndef __EMSCRIPTEN__
// Pictures made on threads of their own at once for a frame that makes its own.
constexpr size_t kMostPromised = 4;
#endif

void UploadLevel(int level, int width, int height, const std::uint8_t* data, bool allocated) {
    if (allocated) {
        glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, data);
    } else {
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     data);
    }
}

// The picture and each mipmap level from the one above by 2 x 2 averages.
// glGenerateMipmap would do the same, but on a software rasteriser its
// first call compiles a blit shader: tens of milliseconds of start-up for
// four small icons. The first level reads the picture itself: a copy of it
// would only add its size to the peak while a big picture goes up. All
// levels' storage is made at once where the GL can: given one by one, a
// driver copies them all into new storage at the first draw.
void UploadWithMipmaps(const Engine::Texture& pixels) {
    const bool allocated = HasTextureStorage();
    if (allocated)
        glTexStorage2D(GL_TEXTURE_2D,
                       std::bit_width(static_cast<unsigned>(std::max(pixels.width, pixels.height))),
                       GL_RGBA8, pixels.width, pixels.height);
    UploadLevel(0, pixels.width, pixels.height, pixels.pixels.data(), allocated);
    std::vector<std::uint8_t> above, below;
    const std::uint8_t* from = pixels.pixels.data();
    int width = pixels.width, height = pixels.height, level = 0;
    while (width > 1 || height > 1) {
        const int nextWidth = std::max(1, width / 2), nextHeight = std::max(1, height / 2);
        below.assign(static_cast<size_t>(nextWidth) * nextHeight * 4, 0);
        for (int y = 0; y < nextHeight; ++y) {
            const int y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
            for (int x = 0; x < nextWidth; ++x) {
                const int x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
                const auto at = [&](int px, int py) {
                    return from + (static_cast<size_t>(py) * width + px) * 4;
                };
                const std::uint8_t *a = at(x0, y0), *b = at(x1, y0), *c = at(x0, y1),
                                   *d = at(x1, y1);
                std::uint8_t* out = &below[(static_cast<size_t>(y) * nextWidth + x) * 4];
                for (int k = 0; k < 4; ++k)
                    out[k] = static_cast<std::uint8_t>((a[k] + b[k] + c[k] + d[k] + 2) / 4);
            }
        }
        above.swap(below);
        from = above.data();
        width = nextWidth;
        height = nextHeight;
        UploadLevel(++level, width, height, above.data(), allocated);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, level);
}

// Expects a channel in 0..1. Rounding brings 92 / 255 back to 92 even if the float product lands
// just below it.
unsigned char Byte(float channel) { return static_cast<unsigned char>(std::lround(channel * 255)); }

bool StillArriving(const Engine::Texture& texture) {
    return texture.stillArriving && texture.stillArriving();
}

size_t GpuBytes(const Engine::Texture& pixels) {
    // The picture and its mipmaps.
    return static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height) * 4 * 4 / 3;
}

}  // namespace

// A picture for this frame being made on its own thread; its texture's
// name is drawn with already.
struct TextureCache::Promised {
    const Engine::Texture* key = nullptr;
#ifndef __EMSCRIPTEN__
    std::future<PictureMaker::Made> made;
#endif
};

TextureCache::TextureCache(size_t deferredBudgetBytes)
    : white_(MakeSolidTexture(255, 255, 255, 255)),
      placeholder_(MakeSolidTexture(Byte(kPlaceholderColor.r), Byte(kPlaceholderColor.g),
                                    Byte(kPlaceholderColor.b), Byte(kPlaceholderColor.a))),
      budget_(deferredBudgetBytes) {}

TextureCache::~TextureCache() {
    promised_.clear();  // waits for what is still being made
    maker_.reset();     // stops the background first
    for (auto& [key, entry] : entries_)
        if (entry.texture != white_) glDeleteTextures(1, &entry.texture);
    if (!retired_.empty()) glDeleteTextures(static_cast<GLsizei>(retired_.size()), retired_.data());
    glDeleteTextures(1, &white_);
    glDeleteTextures(1, &placeholder_);
}

bool TextureCache::FillTexture(GLuint id, const Engine::Texture& pixels) {
    if (!pixels.HasPixels()) return false;
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    UploadWithMipmaps(pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

GLuint TextureCache::Upload(const std::shared_ptr<Engine::Texture>& source,
                            const Engine::Texture& pixels, bool deferred) {
    Entry entry{source, white_, deferred, 0, frame_, 1};
    if (pixels.HasPixels()) {
        GLuint id = 0;
        glGenTextures(1, &id);
        FillTexture(id, pixels);
        entry.texture = id;
        entry.upload = 3 + uploads_++;
        if (deferred) entry.bytes = GpuBytes(pixels);
    }
    deferredBytes_ += entry.bytes;
    entries_[source.get()] = entry;
    return entry.texture;
}

#ifndef __EMSCRIPTEN__
GLuint TextureCache::Promise(const std::shared_ptr<Engine::Texture>& source) {
    GLuint id = 0;
    glGenTextures(1, &id);
    auto promised = std::make_unique<Promised>();
    promised->key = source.get();
    promised->made = std::async(std::launch::async, PictureMaker::Run,
                                PictureMaker::Job{source.get(), source, source->make});
    promised_[id] = std::move(promised);
    entries_[source.get()] = Entry{source, id, true, 0, frame_, 3 + uploads_++};
    return id;
}

void TextureCache::Fulfil(GLuint texture) {
    auto found = promised_.find(texture);
    if (found == promised_.end()) return;
    PictureMaker::Made made = found->second->made.get();
    auto entry = entries_.find(found->second->key);
    promised_.erase(found);
    if (entry == entries_.end() || entry->second.texture != texture) {
        glDeleteTextures(1, &texture);  // its picture went meanwhile
        return;
    }
    if (made.pixels && FillTexture(texture, *made.pixels)) {
        entry->second.bytes = GpuBytes(*made.pixels);
        deferredBytes_ += entry->second.bytes;
    } else {
        // A maker that fails draws plain white, as when made at once; this
        // frame's draws have the name already, so it goes at the next.
        static const Engine::Texture white = [] {
            Engine::Texture one;
            one.width = one.height = 1;
            one.pixels.assign(4, 255);
            return one;
        }();
        FillTexture(texture, white);
        entry->second.texture = white_;
        entry->second.upload = 1;
        retired_.push_back(texture);
    }
}
#else
// The page has one thread: its pictures are made when asked for.
GLuint TextureCache::Promise(const std::shared_ptr<Engine::Texture>&) { return white_; }
void TextureCache::Fulfil(GLuint) {}
#endif

void TextureCache::FulfilAll() {
    while (!promised_.empty()) Fulfil(promised_.begin()->first);
}

GLuint TextureCache::Get(const std::shared_ptr<Engine::Texture>& texture, Missing missing,
                         std::uint64_t* upload) {
    std::uint64_t ignored = 0;
    if (!upload) upload = &ignored;
    *upload = 1;
    if (!texture) return white_;
    auto found = entries_.find(texture.get());
    if (found != entries_.end()) {
        if (found->second.source.lock() == texture) {
            found->second.lastDrawn = frame_;
            *upload = found->second.upload;
            return found->second.texture;
        }
        if (found->second.texture != white_) glDeleteTextures(1, &found->second.texture);
        deferredBytes_ -= found->second.bytes;
        entries_.erase(found);
    }
    // Pixels at hand are used as they are, deferred or not.
    if (!texture->IsDeferred() || texture->HasPixels()) {
        const size_t expected = static_cast<size_t>(std::max(0, texture->width)) *
                                static_cast<size_t>(std::max(0, texture->height)) * 4;
        if (expected == 0 || texture->pixels.size() != expected) return white_;
        const GLuint made = Upload(texture, *texture, false);
        *upload = entries_[texture.get()].upload;
        return made;
    }
    *upload = 2;
    if (StillArriving(*texture)) return placeholder_;
#ifndef __EMSCRIPTEN__
    // On the page pictures are made on the main thread, one a drawn frame:
    // there one out of view keeps frames coming, as any other.
    if (missing == Missing::Ahead) {
        if (waiting_.count(texture.get()) == 0 && ahead_.insert(texture.get()).second) {
            if (!maker_) maker_ = std::make_unique<PictureMaker>();
            maker_->Ask({texture.get(), texture, texture->make});
        }
        return placeholder_;
    }
#endif
#ifndef __EMSCRIPTEN__
    // A few at a time (a screenshot of a screen of pictures asks for many):
    // past that they are made here.
    if (makeNow_ && missing != Missing::MakeNow && !texture->makeWhenDrawn &&
        promised_.size() < kMostPromised) {
        const GLuint id = Promise(texture);
        *upload = entries_[texture.get()].upload;
        return id;
    }
#endif
    if (missing == Missing::MakeNow || makeNow_ || texture->makeWhenDrawn) {
        PictureMaker::Made made = PictureMaker::Run({texture.get(), texture, texture->make});
        if (!made.pixels && StillArriving(*texture)) return placeholder_;
        const Engine::Texture none;
        const GLuint id = Upload(texture, made.pixels ? *made.pixels : none, true);
        *upload = entries_[texture.get()].upload;
        return id;
    }
    // Asked for ahead and now in view: frames come until it is made.
    if (waiting_.insert(texture.get()).second && ahead_.count(texture.get()) == 0) {
        if (!maker_) maker_ = std::make_unique<PictureMaker>();
        maker_->Ask({texture.get(), texture, texture->make});
    }
    return placeholder_;
}

void TextureCache::TakeMadeAhead() {
#ifndef __EMSCRIPTEN__
    if (!maker_ || ahead_.empty()) return;
    // Only those no frame waits for: one in view is taken in with the frame
    // that shows it.
    std::set<const Engine::Texture*> unseen;
    for (const Engine::Texture* key : ahead_)
        if (waiting_.count(key) == 0) unseen.insert(key);
    for (PictureMaker::Made& made : maker_->TakeOnly(unseen, kUploadsPerFrame)) {
        ahead_.erase(made.key);
        const std::shared_ptr<Engine::Texture> source = made.source.lock();
        if (!source || entries_.count(made.key) != 0) continue;
        const Engine::Texture none;
        Upload(source, made.pixels ? *made.pixels : none, true);
    }
    KeepWithinBudget();
#endif
}

void TextureCache::TakeMade() {
    if (!maker_) return;
    for (PictureMaker::Made& made : maker_->Take(kUploadsPerFrame)) {
        waiting_.erase(made.key);
        ahead_.erase(made.key);
        const std::shared_ptr<Engine::Texture> source = made.source.lock();
        // Gone meanwhile, or made at once for a screenshot.
        if (!source || entries_.count(made.key) != 0) continue;
        // Its file went again before it was made (the page keeps decoded
        // pictures only a while): asked for again when next drawn.
        if (!made.pixels && StillArriving(*source)) continue;
        const Engine::Texture none;
        Upload(source, made.pixels ? *made.pixels : none, true);
    }
}

void TextureCache::KeepWithinBudget() {
    while (deferredBytes_ > budget_) {
        auto oldest = entries_.end();
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            // Never what the last frame drew.
            if (it->second.bytes == 0 || it->second.lastDrawn + 1 >= frame_) continue;
            if (oldest == entries_.end() || it->second.lastDrawn < oldest->second.lastDrawn)
                oldest = it;
        }
        if (oldest == entries_.end()) return;
        glDeleteTextures(1, &oldest->second.texture);
        deferredBytes_ -= oldest->second.bytes;
        entries_.erase(oldest);
    }
}

void TextureCache::BeginFrame() {
    FulfilAll();
    if (!retired_.empty()) glDeleteTextures(static_cast<GLsizei>(retired_.size()), retired_.data());
    retired_.clear();
    ++frame_;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.source.expired()) {
            if (it->second.texture != white_) glDeleteTextures(1, &it->second.texture);
            deferredBytes_ -= it->second.bytes;
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    TakeMade();
    KeepWithinBudget();
}

MeshCache::~MeshCache() {
    for (auto& [key, entry] : entries_) Free(entry.gpu);
}

void MeshCache::Free(GpuMesh& gpu) {
    if (gpu.vao) glDeleteVertexArrays(1, &gpu.vao);
    if (gpu.vertices) glDeleteBuffers(1, &gpu.vertices);
    if (gpu.indices) glDeleteBuffers(1, &gpu.indices);
    // Zeroed names make a second Free do nothing.
    gpu = {};
}

void MeshCache::Upload(const Engine::Mesh& mesh, Entry& entry) {
    Free(entry.gpu);
    entry.valid = false;
    if (mesh.vertices.empty() || mesh.indices.empty()) return;
    for (std::uint32_t index : mesh.indices) {
        if (index >= mesh.vertices.size()) return;
    }
    GpuMesh& gpu = entry.gpu;
    glGenVertexArrays(1, &gpu.vao);
    glBindVertexArray(gpu.vao);
    glGenBuffers(1, &gpu.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertices);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(Engine::Vertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &gpu.indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    SetVertexLayout();
    glBindVertexArray(0);
    gpu.indexCount = static_cast<GLsizei>(mesh.indices.size());
    gpu.vertexCount = mesh.vertices.size();
    gpu.upload = ++uploads_;
    gpu.boundsMin = gpu.boundsMax = mesh.vertices.front().position;
    for (const Engine::Vertex& vertex : mesh.vertices) {
        gpu.boundsMin = glm::min(gpu.boundsMin, vertex.position);
        gpu.boundsMax = glm::max(gpu.boundsMax, vertex.position);
    }
    entry.valid = true;
}

// The pointer leads into the map's entry: it lasts until Prune drops the mesh or the cache is
// destroyed, and a later upload changes what it shows.
const MeshCache::GpuMesh* MeshCache::Get(const std::shared_ptr<Engine::Mesh>& mesh) {
    if (!mesh) return nullptr;
    auto [found, inserted] = entries_.try_emplace(mesh.get());
    Entry& entry = found->second;
    // A rejected mesh keeps zero counts, so one with vertices or indices is tried again at each
    // call and is accepted once its data is mended.
    const bool stale = inserted || entry.source.lock() != mesh ||
                       entry.gpu.vertexCount != mesh->vertices.size() ||
                       static_cast<size_t>(entry.gpu.indexCount) != mesh->indices.size();
    if (stale) {
        entry.source = mesh;
        Upload(*mesh, entry);
    }
    return entry.valid ? &entry.gpu : nullptr;
}

// Get never removes dead meshes, so their buffers stay allocated until this is called.
void MeshCache::Prune() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.source.expired()) {
            Free(it->second.gpu);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace Frontend
