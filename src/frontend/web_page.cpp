#ifdef __EMSCRIPTEN__
#include "frontend/web_page.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/automation/automation_fields.h"
#include "engine/store/data_dir.h"
#include "engine/core/headless.h"
#include "engine/core/image_io.h"
#include "engine/store/memory_store.h"
#include "engine/store/sqlite_store.h"
#include "platform/engine/engine.h"

// The page's side of these lives in web/page.js.
// JavaScript inside: clang-format would space its operators apart.
// clang-format off
EM_JS(int, ringfolio_page_storage_ready, (), { return Module.ringfolioStorageReady ? 1 : 0; });
EM_JS(void, ringfolio_page_save_now, (), { Module.ringfolioSaveNow(); });
EM_JS(int, ringfolio_page_save_pending, (), { return Module.ringfolioSavePending() ? 1 : 0; });
EM_JS(int, ringfolio_page_save_trouble, (), { return Module.ringfolioSaveTrouble() ? 1 : 0; });
EM_JS(int, ringfolio_page_storage_may_be_cleared, (), { return Module.ringfolioStorageKept === false ? 1 : 0; });
EM_JS(void, ringfolio_page_first_frame, (int scene), { Module.ringfolioFirstFrame(scene); });
EM_JS(void, ringfolio_page_frame_drawn, (), { Module.ringfolioFrameDrawn(); });
EM_JS(int, ringfolio_page_hidden, (), { return Module.ringfolioPageHidden() ? 1 : 0; });
EM_JS(int, ringfolio_page_picture_arriving, (const char* path), {
  return Module.ringfolioPictureArriving(UTF8ToString(path)) ? 1 : 0;
});
// The decoded picture's size into size[0] and size[1]; 0 when there is none.
EM_JS(int, ringfolio_page_picture_size, (const char* path, int* size), {
  var picture = Module.ringfolioArrivedPicture(UTF8ToString(path));
  if (!picture) return 0;
  HEAP32[size >> 2] = picture.width;
  HEAP32[(size >> 2) + 1] = picture.height;
  return 1;
});
EM_JS(int, ringfolio_page_take_picture, (const char* path, unsigned char* into, int bytes), {
  var picture = Module.ringfolioArrivedPicture(UTF8ToString(path));
  if (!picture || picture.pixels.length !== bytes) return 0;
  HEAPU8.set(picture.pixels, into);
  return 1;
});
EM_JS(int, ringfolio_page_gl_lost, (), { return Module.ringfolioGlLost ? 1 : 0; });
EM_JS(int, ringfolio_page_take_gl_restored, (), {
    var restored = Module.ringfolioGlRestored;
    Module.ringfolioGlRestored = false;
    return restored ? 1 : 0;
});
EM_JS(double, ringfolio_page_safe_inset, (int edge),
      { return Module.ringfolioSafeInset ? Module.ringfolioSafeInset(["top", "bottom", "left", "right"][edge]) : 0; });
EM_JS(void, ringfolio_page_open, (const char* address),
      { window.open(UTF8ToString(address), "_blank", "noopener,noreferrer"); });
EM_JS(int, ringfolio_page_copy_text, (const char* text), { return Module.ringfolioCopyText(UTF8ToString(text)) ? 1 : 0; });
EM_JS(void, ringfolio_page_read_text, (int request), { Module.ringfolioReadText(request); });
EM_JS(int, ringfolio_page_prefers_reduced_motion, (), {
    return typeof matchMedia === "function" && matchMedia("(prefers-reduced-motion: reduce)").matches ? 1 : 0;
});
EM_JS(int, ringfolio_page_can_vibrate, (), {
    return typeof navigator !== "undefined" && typeof navigator.vibrate === "function" ? 1 : 0;
});
EM_JS(void, ringfolio_page_vibrate, (int milliseconds), {
    try {
        navigator.vibrate(milliseconds);
    } catch (error) {
    }
});
// clang-format on

namespace Frontend::WebPage {
namespace {

constexpr const char* kDataDir = "/data";

Engine::Runtime* attached = nullptr;
Engine::SqlitePreferencesStore* fileStore = nullptr;
int savedCommits = 0;
bool menuShown = false;

using Json = nlohmann::ordered_json;

// The browser's clipboard; where the page may not read it, the player
// pastes into the page's paste box. Answers come back through
// ringfolio_clipboard_text, between frames, and go on the delivery queue.
class WebClipboard final : public Engine::Clipboard {
public:
    bool SetText(const std::string& text) override {
        return ringfolio_page_copy_text(text.c_str()) != 0;
    }
    void RequestText(TextHandler done) override {
        const int request = ++lastRequest;
        pending[request] = std::move(done);
        ringfolio_page_read_text(request);
    }

    static inline int lastRequest = 0;
    static inline std::map<int, TextHandler> pending;
};

// Where a person would press the object: normalised screen point, if any.
Json Place(Engine::Runtime& runtime, const Engine::GameObject& object) {
    Json place = {{"path", object.Path()}, {"active", object.ActiveInHierarchy()}};
    const Engine::Vec3 position = object.GetTransform().Position();
    place["position"] = {position.x, position.y, position.z};
    // An object without a press point gets no x and y at all, so a caller tests for the keys. A
    // point at 270 on a screen 540 wide gives x = 0.5.
    if (auto point = Engine::PressPointOf(runtime, object)) {
        const Engine::Vec2 screen = runtime.ScreenSize();
        place["x"] = point->x / screen.x;
        place["y"] = point->y / screen.y;
    }
    return place;
}

Json Locate(Engine::Runtime& runtime, const std::string& path) {
    Engine::GameObject* object = runtime.CurrentScene().Find(path);
    if (object == nullptr) return {{"ok", false}, {"error", "no object '" + path + "'"}};
    Json response = Place(runtime, *object);
    response["ok"] = true;
    return response;
}

Json Find(Engine::Runtime& runtime, const std::string& kind) {
    Json objects = Json::array();
    runtime.CurrentScene().ForEachObject([&](Engine::GameObject& object) {
        if (!object.IsAlive()) return;
        for (const auto& component : object.Components()) {
            if (component->IsAlive() && kind == component->Kind()) {
                objects.push_back(Place(runtime, object));
                // Leaves only the lambda: the walk goes on to the next object, and one with two
                // matching components is listed once.
                return;
            }
        }
    });
    return {{"ok", true}, {"objects", objects}};
}

Json Answer(Engine::Runtime& runtime, const Json& query) {
    const std::string cmd = query.value("cmd", "");
    if (cmd == "scene") return {{"ok", true}, {"scene", runtime.CurrentScene().Index()}};
    if (cmd == "locate") return Locate(runtime, query.value("path", ""));
    if (cmd == "find") return Find(runtime, query.value("kind", ""));
    if (cmd == "object") {
        // The components' fields, as the automation driver shows them.
        Engine::GameObject* object = runtime.CurrentScene().Find(query.value("path", ""));
        if (object == nullptr) return {{"ok", false}, {"error", "no object"}};
        Json response = Place(runtime, *object);
        response["ok"] = true;
        response["object"] = Json::parse(Engine::Automation::ObjectJson(*object).dump());
        return response;
    }
    if (cmd == "controls") {
        const auto controls = Engine::Automation::ControlsJson(runtime, runtime.CurrentScene());
        return {{"ok", true}, {"controls", Json::parse(controls.dump())}};
    }
    if (cmd == "prefs") {
        Json prefs = Json::object();
        for (const auto& entry : runtime.Prefs().Entries()) {
            if (entry.type == Engine::PreferencesStore::ValueType::Float) {
                prefs[entry.key]["float"] = entry.floatValue;
            } else {
                prefs[entry.key]["int"] = entry.intValue;
            }
        }
        return {{"ok", true}, {"prefs", prefs}};
    }
    return {{"ok", false}, {"error", "unknown query '" + cmd + "'"}};
}

// The browser's vibration; a browser without it has none at all.
class WebHaptics final : public Engine::Haptics {
public:
    bool Available() const override { return available_; }
    void Buzz(int milliseconds) override {
        if (available_) ringfolio_page_vibrate(milliseconds);
    }

private:
    bool available_ = ringfolio_page_can_vibrate() != 0;
};

}  // namespace

void ReadDevice(Engine::Runtime& runtime) {
    runtime.systemPrefersReducedMotion = ringfolio_page_prefers_reduced_motion() != 0;
    runtime.SetHaptics(std::make_shared<WebHaptics>());
}

std::unique_ptr<Engine::PreferencesStore> OpenStore(Engine::Runtime& runtime) {
    if (!ringfolio_page_storage_ready()) {
        runtime.log.Error(
            "Preferences store: this browser refused IndexedDB; progress lasts until the page "
            "closes");
        return std::make_unique<Engine::MemoryPreferencesStore>();
    }
    auto store = Engine::OpenPreferencesStore(kDataDir);
    fileStore = store.get();
    // What the open wrote itself (a damaged store recovered, the damaged
    // file moved aside) goes to IndexedDB with the first update's save: no
    // later commit may come to carry it (a returning start writes nothing).
    savedCommits = 0;
    return store;
}

void Attach(Engine::Runtime& runtime) {
    attached = &runtime;
    runtime.urlOpener = [](const std::string& address) { ringfolio_page_open(address.c_str()); };
    runtime.SetClipboard(std::make_shared<WebClipboard>());
}

Engine::SafeInsets SafeInsets() {
    return {static_cast<float>(ringfolio_page_safe_inset(0)),
            static_cast<float>(ringfolio_page_safe_inset(1)),
            static_cast<float>(ringfolio_page_safe_inset(2)),
            static_cast<float>(ringfolio_page_safe_inset(3))};
}

void BeforeUpdate(Engine::Runtime& runtime) {
    runtime.storageKeepsUp = !SaveTrouble();
    runtime.storageMayBeCleared = ringfolio_page_storage_may_be_cleared() != 0;
}

void AfterUpdate(Engine::Runtime&) {
    if (fileStore != nullptr && fileStore->SavedCommits() != savedCommits) {
        savedCommits = fileStore->SavedCommits();
        ringfolio_page_save_now();
    }
}

bool SavePending() { return fileStore != nullptr && ringfolio_page_save_pending(); }

bool SaveTrouble() { return fileStore != nullptr && ringfolio_page_save_trouble(); }

void AfterDraw(Engine::Runtime& runtime) {
    ringfolio_page_frame_drawn();
    if (!menuShown && runtime.HasCurrentScene() && runtime.CurrentScene().Index() != 0) {
        menuShown = true;
        ringfolio_page_first_frame(runtime.CurrentScene().Index());
    }
}

bool PageHidden() { return ringfolio_page_hidden() != 0; }

bool ContentStillArriving(const std::string& path) {
    return ringfolio_page_picture_arriving(path.c_str()) != 0;
}

bool TakeArrivedPicture(const std::string& path, Engine::Texture& into) {
    int size[2] = {0, 0};
    if (!ringfolio_page_picture_size(path.c_str(), size)) return false;
    const std::size_t bytes =
        Engine::PictureBytes(static_cast<std::uint64_t>(std::max(0, size[0])),
                             static_cast<std::uint64_t>(std::max(0, size[1])));
    if (bytes == 0 || bytes > static_cast<std::size_t>(INT32_MAX)) return false;
    into.pixels.resize(bytes);
    if (!ringfolio_page_take_picture(path.c_str(), into.pixels.data(), static_cast<int>(bytes))) {
        into.pixels.clear();
        return false;
    }
    into.width = size[0];
    into.height = size[1];
    return true;
}

bool ContextLost() { return ringfolio_page_gl_lost() != 0; }

bool TakeContextRestored() { return ringfolio_page_take_gl_restored() != 0; }

}  // namespace Frontend::WebPage

// The page's answer to a clipboard read: the text, or null when the player
// cancelled the paste box.
extern "C" EMSCRIPTEN_KEEPALIVE void ringfolio_clipboard_text(int request, const char* text) {
    using Frontend::WebPage::WebClipboard;
    const auto found = WebClipboard::pending.find(request);
    if (found == WebClipboard::pending.end() || Frontend::WebPage::attached == nullptr) return;
    std::optional<std::string> value;
    if (text != nullptr) value = text;
    Frontend::WebPage::attached->Deliveries().Post(
        [done = std::move(found->second), value = std::move(value)] { done(value); });
    WebClipboard::pending.erase(found);
}

// From the page: another tab asked for the store, or the lock this tab
// waited for is its own and IndexedDB has been read again. Between frames,
// so a hidden tab (which runs none) answers too.
extern "C" EMSCRIPTEN_KEEPALIVE void ringfolio_page_lock_changed() {
    if (Frontend::WebPage::fileStore != nullptr) Frontend::WebPage::fileStore->AnswerOtherCopies();
}

// From the page: it is going hidden, and a phone may close it from there
// without a word, so the last good copy is brought up to date. True when it
// wrote one, for the page's next save to carry to IndexedDB.
extern "C" EMSCRIPTEN_KEEPALIVE int ringfolio_page_going_hidden() {
    return Frontend::WebPage::fileStore != nullptr &&
                   Frontend::WebPage::fileStore->BackUpIfChanged()
               ? 1
               : 0;
}

// The page's tests ask where things are on screen (normalised), which scene
// runs and what is stored; the answer is JSON, valid until the next query.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ringfolio_query(const char* text) {
    static std::string answer;
    using Frontend::WebPage::Json;
    Json response;
    if (Frontend::WebPage::attached == nullptr) {
        response = {{"ok", false}, {"error", "the game has not started"}};
    } else {
        const Json query = Json::parse(text, nullptr, false);
        response = query.is_object()
                       ? Frontend::WebPage::Answer(*Frontend::WebPage::attached, query)
                       : Json{{"ok", false}, {"error", "not a JSON object"}};
    }
    answer = response.dump();
    return answer.c_str();
}
#endif
