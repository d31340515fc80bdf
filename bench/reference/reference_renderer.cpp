// The frame-time reference: what the game draws, drawn as cheaply as a
// careful hand-written program would. The scene comes from the game's own
// content, built headless, so the framing, meshes and pixel coverage are the
// game's: a board's wall, shelf, bases, towers, rings, their picture bands
// and marks, and its HUD; or the menu, whose first full-screen panel is a
// clear as in the game. Then: one program, the draw list built once,
// frustum- and back-face-culled, opaque draws near to far, straight to the
// window (or through a multisampled or scaled target, as the quality level
// asks), UI images as plain quads and text as one blended quad a character,
// the UI in one vertex buffer drawn in runs of one texture.
// Usage:
//   reference_renderer [--menu] [--frames N] [--puzzle K=V,...] [--samples N]
//                      [--scale S] [--shot FILE] [--gles]
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/headless.h"
#include "engine/core/image_io.h"
#include "engine/ui/ui_system.h"
#include "platform/engine/engine.h"
#include "platform/engine/math.h"
#include "reference_common.h"
#include "scenes/content.h"
#include "scenes/scene_table.h"
#include "scenes/start.h"

namespace {

using Clock = std::chrono::steady_clock;

// The string has no version line. main puts the header in front of it, so one text serves both
// desktop GL and GLES. vWorld goes on to the fragment stage because the highlight and the rim both
// need the direction from the surface to the camera.
const char* kVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
out vec2 vUv;
out vec3 vWorld;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv;
    gl_Position = uViewProjection * world;
}
)";

// The same light as the game's: a key light, the sky's and the floor's
// ambient, a small highlight and a faint rim.
const char* kFragment = R"(
in vec3 vNormal;
in vec2 vUv;
in vec3 vWorld;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform int uUnlit;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uCameraPosition;
out vec4 fragColor;
void main() {
    vec4 base = uColor * texture(uTexture, vec2(vUv.x, 1.0 - vUv.y));
    if (uUnlit != 0) { fragColor = base; return; }
    vec3 n = normalize(vNormal);
    vec3 toLight = -uLightDirection;
    float diffuse = max(dot(n, toLight), 0.0);
    vec3 toEye = normalize(uCameraPosition - vWorld);
    // Sky from above, the floor's bounce from below.
    vec3 ambient = mix(uGroundAmbient, uAmbient, n.y * 0.5 + 0.5);
    float specular = pow(max(dot(n, normalize(toLight + toEye)), 0.0), 48.0) * 0.28;
    // A faint rim where a face turns away, so shapes stand off the backdrop.
    float rim = 1.0 - max(dot(n, toEye), 0.0);
    rim = rim * rim * rim * 0.18;
    vec3 lit = base.rgb * (ambient + uLightColor * diffuse + rim) + uLightColor * specular * step(0.0, diffuse);
    fragColor = vec4(lit, base.a);
}
)";

// The UI: quads in clip space with their own colour, batched.
const char* kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition, 0.0, 1.0);
}
)";

// The colour comes with each vertex instead of from a uniform, so quads of different colours can
// share a draw call. A change of texture or blend state is what splits the batch.
const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = vColor * texture(uTexture, vec2(vUv.x, 1.0 - vUv.y));
}
)";

// Needs a current GL context and a source that already begins with its version line. A compile
// error goes to stderr with up to 1023 characters of the driver's log, and the shader name is
// returned either way.
GLuint Compile(GLenum kind, const std::string& source) {
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "reference_renderer: shader: %s\n", log);
    }
    return shader;
}

// What a draw call needs of an uploaded mesh. The vertex array remembers both the attribute layout
// and the index buffer, so the buffer names are not kept; count is in indices, not triangles or
// vertices.
struct GpuMesh {
    GLuint vao = 0;
    GLsizei count = 0;
};

// Copies a mesh into static buffers, so later changes to the Engine::Mesh do not show. The new
// vertex array is bound before any buffer set-up and stays bound on return. Code that sets
// attributes afterwards must bind its own array first, as UiBatch does, or it would alter this
// one.
GpuMesh Upload(const Engine::Mesh& mesh) {
    GpuMesh result;
    GLuint buffers[2];
    glGenVertexArrays(1, &result.vao);
    glGenBuffers(2, buffers);
    glBindVertexArray(result.vao);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(Engine::Vertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    // The element buffer binding is stored in the bound vertex array, which is why glDrawElements
    // can later pass a null offset and find these indices. Unbinding the buffer while the array is
    // bound would lose them.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(Engine::Vertex));
    // Locations 0, 1 and 2 must match the layout numbers in kVertex: position, normal, uv. The
    // offsets come from Engine::Vertex itself, so reordering its fields is harmless, but changing
    // their types is not.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Engine::Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Engine::Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Engine::Vertex, uv)));
    result.count = static_cast<GLsizei>(mesh.indices.size());
    return result;
}

// Makes a GL texture from the asset's RGBA bytes. A null source, or one without pixels, becomes a
// single white texel, so the shader's product of colour and texture is just the colour and
// untextured draws need no second program.
GLuint Texture(const Engine::Texture* source) {
    static const std::uint8_t kWhite[4] = {255, 255, 255, 255};
    const bool has = source != nullptr && source->HasPixels();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, has ? source->width : 1, has ? source->height : 1, 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, has ? source->pixels.data() : kWhite);
    // The white texel has no mipmap chain, so it must not use a mipmap filter: GL would treat the
    // texture as incomplete. Real images take the trilinear filter and get their chain from
    // glGenerateMipmap below.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    has ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, has ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (has) glGenerateMipmap(GL_TEXTURE_2D);
    return texture;
}

// One draw with its state worked out beforehand, so the frame loop only replays it. Scene draws go
// through drawAll; UI quads use the same type, but UiBatch reads just their texture, model, colour
// and blend flag.
struct Draw {
    GpuMesh mesh;
    GLuint texture;
    glm::mat4 model;
    glm::vec4 color;
    bool unlit;
    bool blend;
    // True when the model matrix flips handedness, such as a scale of (-1, 1, 1) with determinant
    // -1. That reverses the triangles' winding, so drawAll must swap which side counts as the
    // front.
    bool mirrored;
    // Distance from the camera to the model's origin, not to its nearest point. It serves for
    // sorting alone; UI quads leave it at 0 and keep their list order.
    float depth;
};

// GPU copies, one per asset.
struct Uploads {
    // Keyed by address, so an asset must stay alive and in place while this object is used; a new
    // asset at a reused address would be given the old copy. The null texture is a valid key and
    // holds the shared white texel.
    std::map<const Engine::Mesh*, GpuMesh> meshes;
    std::map<const Engine::Texture*, GLuint> textures;
    GpuMesh Mesh(const Engine::Mesh& mesh) {
        auto found = meshes.find(&mesh);
        return found != meshes.end() ? found->second : meshes[&mesh] = Upload(mesh);
    }
    // Asks a texture without pixels to load before looking it up. If it still has none, ::Texture
    // falls back to white. The leading :: is needed because this member hides the free function of
    // the same name.
    GLuint Texture(const std::shared_ptr<Engine::Texture>& texture) {
        if (texture && !texture->HasPixels()) texture->Load();
        auto found = textures.find(texture.get());
        return found != textures.end() ? found->second
                                       : textures[texture.get()] = ::Texture(texture.get());
    }
};

// Tells whether a mesh's bounding box lies wholly beyond one plane of the view. Corners are
// compared with w before the perspective divide, so points behind the camera need no special case.
// The test errs towards keeping: a box whose corners are outside different planes is still drawn,
// which costs time but loses nothing.
bool OutsideView(const glm::mat4& modelViewProjection, const Engine::Mesh& mesh) {
    int outside[6] = {0, 0, 0, 0, 0, 0};
    // The three low bits of corner choose max or min for x, y and z. Corner 5 is binary 101, so it
    // takes max x, min y and max z.
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec4 point(corner & 1 ? mesh.boundsMax.x : mesh.boundsMin.x,
                              corner & 2 ? mesh.boundsMax.y : mesh.boundsMin.y,
                              corner & 4 ? mesh.boundsMax.z : mesh.boundsMin.z, 1);
        const glm::vec4 clip = modelViewProjection * point;
        outside[0] += clip.x < -clip.w;
        outside[1] += clip.x > clip.w;
        outside[2] += clip.y < -clip.w;
        outside[3] += clip.y > clip.w;
        outside[4] += clip.z < -clip.w;
        outside[5] += clip.z > clip.w;
    }
    // All eight corners must fail the same plane. Seven beyond the left and one inside gives
    // outside[0] = 7, and the mesh stays.
    return std::any_of(std::begin(outside), std::end(outside), [](int n) { return n == 8; });
}

// The 3D scene: every renderer the camera sees, opaque near to far, then the
// see-through ones far to near.
std::vector<Draw> SceneDraws(Engine::Runtime& runtime, const glm::mat4& viewProjection,
                             const glm::vec3& eye, Uploads& uploads) {
    std::vector<Draw> opaque, blended;
    for (Engine::Renderer* renderer : runtime.CurrentScene().Tracked<Engine::Renderer>()) {
        // Disabled renderers, inactive objects and renderers without a mesh are left out here,
        // which also makes the mesh dereferences below valid.
        if (!renderer->IsEnabled() || !renderer->GetGameObject().ActiveInHierarchy() ||
            !renderer->mesh)
            continue;
        const glm::mat4 model = renderer->GetTransform().LocalToWorld();
        if (OutsideView(viewProjection * model, *renderer->mesh)) continue;
        static const Engine::Material kDefault;
        const Engine::Material& material =
            renderer->SharedMaterial() ? *renderer->SharedMaterial() : kDefault;
        Draw draw{uploads.Mesh(*renderer->mesh),
                  uploads.Texture(material.GetTexture("_BaseMap")),
                  model,
                  glm::vec4(material.color.r, material.color.g, material.color.b, material.color.a),
                  material.unlit,
                  material.transparent,
                  glm::determinant(glm::mat3(model)) < 0,
                  glm::length(glm::vec3(model[3]) - eye)};
        (draw.blend ? blended : opaque).push_back(draw);
    }
    // Near surfaces first lets the depth test reject hidden fragments before they are shaded. The
    // stable sort keeps scene order between equal distances, so the list comes out the same for
    // the same scene.
    std::stable_sort(opaque.begin(), opaque.end(),
                     [](const Draw& a, const Draw& b) { return a.depth < b.depth; });
    // See-through draws do not write depth, so their order decides the picture: each one blends
    // over what is already there, and the farther must come first. Appending them after the opaque
    // list also lets solid objects hide them.
    std::stable_sort(blended.begin(), blended.end(),
                     [](const Draw& a, const Draw& b) { return a.depth > b.depth; });
    opaque.insert(opaque.end(), blended.begin(), blended.end());
    return opaque;
}

// The UI over it, in draw order, in clip space: an image's visible rect as
// one quad, a text as one blended quad per character in a glyph's box.
std::vector<Draw> UiDraws(Engine::Runtime& runtime, bool nothingIn3d, Uploads& uploads,
                          glm::vec4& clear, bool& cleared) {
    // The clear colour is both input and output here: it arrives holding the camera's background
    // and is overwritten only if a panel takes the place of the clear. The result stays in draw
    // order and must not be sorted, since later quads cover earlier ones.
    std::vector<Draw> draws;
    static const Engine::Mesh kQuad = [] {
        Engine::Mesh mesh;
        mesh.vertices = {{{-0.5f, -0.5f, 0}, {0, 0, -1}, {0, 0}},
                         {{0.5f, -0.5f, 0}, {0, 0, -1}, {1, 0}},
                         {{0.5f, 0.5f, 0}, {0, 0, -1}, {1, 1}},
                         {{-0.5f, 0.5f, 0}, {0, 0, -1}, {0, 1}}};
        mesh.indices = {0, 1, 2, 0, 2, 3};
        return mesh;
    }();
    const GpuMesh quad = uploads.Mesh(kQuad);
    const Engine::Vec2 screen = runtime.ScreenSize();
    // The same texture object as for materials without a base map, as both look up the null key.
    // Plain panels and shadows therefore share one texture name and can fall into common runs.
    const GLuint white = uploads.Texture(nullptr);
    // A glyph's coverage: a soft box, blended.
    static const std::shared_ptr<Engine::Texture> glyph = [] {
        // Every texel is white and only alpha varies, so filtering across the edge fades the
        // coverage without darkening the text colour. The opaque part is x 3 to 12 and y 2 to 13,
        // that is 10 by 12 of the 16 by 16 texels.
        auto texture = std::make_shared<Engine::Texture>();
        texture->width = texture->height = 16;
        texture->pixels.assign(16 * 16 * 4, 255);
        for (int i = 0; i < 16 * 16; ++i) {
            const int x = i % 16, y = i / 16;
            texture->pixels[static_cast<size_t>(i) * 4 + 3] =
                (x > 2 && x < 13 && y > 1 && y < 14) ? 255 : 0;
        }
        return texture;
    }();
    const GLuint glyphTexture = uploads.Texture(glyph);
    // Turns a canvas rect into a clip-space quad by way of screen pixels. On a 1000 by 500 screen,
    // corners (250, 100) and (750, 200) give middle (0, -0.4) and size (1, 0.4). With y negated,
    // the quad is centred at (0, 0.4) and spans y from 0.2 to 0.6, since clip space grows upwards.
    auto clipQuad = [&](const Engine::Rect& canvas, glm::vec4 color, GLuint texture, bool blend) {
        const Engine::Vec2 low = runtime.canvas.CanvasToScreen({canvas.x, canvas.y});
        const Engine::Vec2 high =
            runtime.canvas.CanvasToScreen({canvas.x + canvas.width, canvas.y + canvas.height});
        const glm::vec2 middle =
            (glm::vec2(low) + glm::vec2(high)) * 0.5f / glm::vec2(screen) * 2.0f - 1.0f;
        const glm::vec2 size =
            glm::abs(glm::vec2(high) - glm::vec2(low)) / glm::vec2(screen) * 2.0f;
        const glm::mat4 model = glm::scale(glm::translate(glm::mat4(1), {middle.x, -middle.y, 0}),
                                           {size.x, -size.y, 1});
        draws.push_back({quad, texture, model, color, true, blend, true, 0});
    };
    // Stays true until the first enabled image with a visible rect has been handled, so only that
    // image can become the clear. Even a fully transparent one uses up the chance.
    bool first = true;
    for (Engine::GameObject* object : Engine::UISystem::DrawOrder(runtime.CurrentScene())) {
        const std::optional<Engine::Rect> rect = Engine::VisibleCanvasRect(*object);
        if (!rect) continue;
        if (const auto* image = object->GetComponent<Engine::Image>();
            image && image->IsEnabled()) {
            const glm::vec4 color(image->color.r, image->color.g, image->color.b, image->color.a);
            const Engine::Rect whole = runtime.canvas.ScreenCanvasRect();
            // Over nothing in 3D, an opaque panel over the whole frame is the clear.
            if (first && nothingIn3d && !image->sprite && color.a >= 1 && rect->x <= whole.x &&
                rect->y <= whole.y && rect->x + rect->width >= whole.x + whole.width &&
                rect->y + rect->height >= whole.y + whole.height) {
                // No quad is pushed for this panel: glClear paints the same pixels for less than a
                // full-screen draw. The conditions above ensure it covers the whole canvas, has no
                // sprite and is opaque, with no 3D draws for it to hide.
                clear = color;
                cleared = true;
            } else if (color.a > 0) {
                // The shadow is pushed before its image so that it lies beneath. It is the same
                // rect moved along y by the drop, and its alpha is scaled by the image's, so a
                // fading card takes its shadow with it.
                if (image->castsShadow) {
                    clipQuad(
                        {rect->x, rect->y + Engine::kCardShadow.drop, rect->width, rect->height},
                        {0, 0, 0, Engine::kCardShadow.alpha * color.a}, white, true);
                }
                // An image with a sprite is blended even at full colour alpha, because the sprite
                // may have transparent texels of its own. Only plain opaque panels skip blending.
                clipQuad(*rect, color, image->sprite ? uploads.Texture(image->sprite) : white,
                         color.a < 1 || image->sprite != nullptr);
            }
            first = false;
        }
        if (const auto* text = object->GetComponent<Engine::Text>();
            text && text->IsEnabled() && !text->text.empty()) {
            const glm::vec4 color(text->color.r, text->color.g, text->color.b, text->color.a);
            const float advance = text->fontSize * 0.55f;
            int characters = 0;
            // Counts characters, not bytes: UTF-8 continuation bytes have 10 as their top bits and
            // are passed over, and so are spaces. The bytes C3 A9 20 35, an accented letter, a
            // space and a digit, count as 2.
            for (unsigned char c : text->text) characters += (c & 0xC0) != 0x80 && c != ' ';
            const float width = advance * static_cast<float>(characters);
            // The quads form one unwrapped line, centred unless the alignment says otherwise. With
            // font size 20 the advance is 11, so six characters take 66; in a rect 200 wide they
            // start 67 from its left edge. Omitted spaces leave no gap.
            float x = rect->x + (rect->width - width) * 0.5f;
            if (text->alignment == Engine::Text::Align::Left) x = rect->x;
            if (text->alignment == Engine::Text::Align::Right) x = rect->x + rect->width - width;
            const float y = rect->y + (rect->height - text->fontSize) * 0.5f;
            for (int i = 0; i < characters; ++i)
                clipQuad({x + advance * static_cast<float>(i), y, advance, text->fontSize}, color,
                         glyphTexture, true);
        }
    }
    return draws;
}

// The UI's quads in one vertex buffer, drawn in runs that share a texture
// and a blend state.
struct UiBatch {
    // A stretch of neighbouring quads that one glDrawArrays can draw. Both first and count are in
    // vertices, six to a quad.
    struct Run {
        GLuint texture;
        bool blend;
        GLint first;
        GLsizei count;
    };
    GLuint vao = 0;
    std::vector<Run> runs;

    // Bakes the quads into the buffer, so the list is not needed afterwards and later changes to
    // it have no effect. Needs a current GL context. An empty list gives no runs, and DrawRuns
    // then draws nothing.
    explicit UiBatch(const std::vector<Draw>& quads) {
        std::vector<float> vertices;
        const glm::vec2 corners[6] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f},
                                      {-0.5f, -0.5f}, {0.5f, 0.5f},  {-0.5f, 0.5f}};
        for (const Draw& quad : quads) {
            // Only neighbours are merged, because gathering equal textures from farther apart
            // would change what covers what. Textures A, A, B, B, A make three runs, not two.
            if (runs.empty() || runs.back().texture != quad.texture ||
                runs.back().blend != quad.blend) {
                // Each vertex is 8 floats: position 2, uv 2, colour 4. After three quads the
                // vector holds 144 floats, so the next run begins at vertex 18. This 8, the stride
                // and the attribute offsets below must change together.
                runs.push_back(
                    {quad.texture, quad.blend, static_cast<GLint>(vertices.size() / 8), 0});
            }
            for (const glm::vec2& corner : corners) {
                // The transform is done once here on the CPU, which spares a matrix uniform per
                // quad and is what allows many quads in one draw call.
                const glm::vec4 at = quad.model * glm::vec4(corner, 0, 1);
                const float u = corner.x + 0.5f, v = corner.y + 0.5f;
                vertices.insert(vertices.end(), {at.x, at.y, u, v, quad.color.r, quad.color.g,
                                                 quad.color.b, quad.color.a});
            }
            runs.back().count += 6;
        }
        GLuint buffer = 0;
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &buffer);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                     vertices.data(), GL_STATIC_DRAW);
        const auto stride = static_cast<GLsizei>(8 * sizeof(float));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(2 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(4 * sizeof(float)));
        glBindVertexArray(0);
    }

    // Expects the UI program in use, the window's viewport set, and depth testing and culling off,
    // as main leaves them. Runs go in list order, and blending is off again at the end so the next
    // frame starts from a known state.
    void DrawRuns() const {
        glBindVertexArray(vao);
        for (const Run& run : runs) {
            if (run.blend) {
                glEnable(GL_BLEND);
                // Alpha has its own factors so that an opaque target stays opaque. Source alpha
                // 0.25 over 1 gives 0.25 + 0.75 = 1; using the source alpha as its own factor
                // would give 0.8125, which would show in a saved picture.
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                    GL_ONE_MINUS_SRC_ALPHA);
            } else {
                glDisable(GL_BLEND);
            }
            glBindTexture(GL_TEXTURE_2D, run.texture);
            glDrawArrays(GL_TRIANGLES, run.first, run.count);
        }
        glDisable(GL_BLEND);
    }
};

// Takes a copy because it sorts. For an even count it returns the upper of the two middle values,
// not their mean: with 300 frames that is index 150. An empty list gives 0.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    bool menu = false, gles = false;
    int frames = 300, samples = 1;
    float scale = 1;
    std::string puzzle = "columns=5,colors=3";
    std::string shot;
    // An option that takes a value matches only if another argument follows; as the last word it
    // falls through to the usage text and exit code 2. Numbers are clamped, so text that does not
    // parse becomes 1 frame, 1 sample or a scale of 0.25.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--menu")
            menu = true;
        else if (arg == "--gles")
            gles = true;
        else if (arg == "--frames" && i + 1 < argc)
            frames = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--puzzle" && i + 1 < argc)
            puzzle = argv[++i];
        else if (arg == "--shot" && i + 1 < argc)
            shot = argv[++i];
        else if (arg == "--samples" && i + 1 < argc)
            samples = std::clamp(std::atoi(argv[++i]), 1, 16);
        else if (arg == "--scale" && i + 1 < argc)
            scale = std::clamp(static_cast<float>(std::atof(argv[++i])), 0.25f, 1.0f);
        else {
            std::fprintf(stderr,
                         "usage: reference_renderer [--menu] [--frames N] [--puzzle K=V,...] "
                         "[--samples N] [--scale S] [--shot FILE] [--gles]\n");
            return 2;
        }
    }
    // The window comes first because the GL calls below need its context, and because its size
    // sets the screen the game lays itself out for.
    Reference::Window window;
    if (!window.Open(gles)) {
        std::fprintf(stderr, "reference_renderer: no window: %s\n", SDL_GetError());
        return 1;
    }
    int width = 0, height = 0;
    window.Size(width, height);

    // The game's scene, as its first frames leave it.
    Engine::HeadlessRunner game;
    game.runtime.log.echoToStderr = false;
    // Must precede StartScene and the frames run below, so the layout is made for this window.
    // UiDraws later divides by the same screen size to reach clip space.
    game.runtime.SetScreenSize({static_cast<float>(width), static_cast<float>(height)});
    if (auto error = Scenes::StartScene(game.runtime, menu ? std::string() : puzzle)) {
        std::fprintf(stderr, "reference_renderer: %s\n", error->c_str());
        return 2;
    }
    // The game is stepped only here. The frame loop below never advances it, so every timed frame
    // draws the same lists and the times can be compared with one another.
    game.Frames(menu ? 30 : 60);

    // GLSL requires the version line to come first, hence header + source and not the reverse.
    // GLES fragment shaders also have no default float precision, so the header supplies one.
    const std::string header =
        window.Gles() ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
    GLuint program = glCreateProgram();
    glAttachShader(program, Compile(GL_VERTEX_SHADER, header + kVertex));
    glAttachShader(program, Compile(GL_FRAGMENT_SHADER, header + kFragment));
    glLinkProgram(program);
    // glUniform calls act on the program in use, so it must be current before any value is set.
    // Values stay with the program, which is why the sampler and the light are set once and not in
    // each frame.
    glUseProgram(program);
    const GLint uModel = glGetUniformLocation(program, "uModel");
    const GLint uViewProjection = glGetUniformLocation(program, "uViewProjection");
    const GLint uNormalMatrix = glGetUniformLocation(program, "uNormalMatrix");
    const GLint uColor = glGetUniformLocation(program, "uColor");
    const GLint uUnlit = glGetUniformLocation(program, "uUnlit");
    glUniform1i(glGetUniformLocation(program, "uTexture"), 0);

    Uploads uploads;
    glm::mat4 viewProjection(1);
    glm::vec3 eye(0);
    std::vector<Draw> sceneDraws;
    glm::vec4 clear(0, 0, 0, 1), skyTop(0, 0, 0, 1);
    bool sky = false;
    // Without a main camera the scene list stays empty, the clear stays black and the frame is UI
    // alone. The aspect ratio comes from the window, not the scaled target, as scaling shrinks
    // both sides alike.
    if (Engine::Camera* camera = game.runtime.MainCamera()) {
        sky = camera->gradient;
        skyTop = {camera->backgroundTop.r, camera->backgroundTop.g, camera->backgroundTop.b, 1};
        viewProjection =
            camera->ProjectionMatrix(static_cast<float>(width) / static_cast<float>(height)) *
            camera->ViewMatrix();
        eye = camera->GetTransform().Position();
        clear = {camera->background.r, camera->background.g, camera->background.b, 1};
        sceneDraws = SceneDraws(game.runtime, viewProjection, eye, uploads);
    }
    bool clearedByPanel = false;
    // Must follow the scene list and the camera's background: an empty scene list is what allows a
    // panel to become the clear, and that panel's colour then replaces the background.
    const std::vector<Draw> uiDraws =
        UiDraws(game.runtime, sceneDraws.empty(), uploads, clear, clearedByPanel);
    const UiBatch uiBatch(uiDraws);
    GLuint uiProgram = glCreateProgram();
    glAttachShader(uiProgram, Compile(GL_VERTEX_SHADER, header + kUiVertex));
    glAttachShader(uiProgram, Compile(GL_FRAGMENT_SHADER, header + kUiFragment));
    glLinkProgram(uiProgram);
    glUseProgram(uiProgram);
    glUniform1i(glGetUniformLocation(uiProgram, "uTexture"), 0);
    // Back to the scene program, since the light uniforms below belong to it. The frame loop
    // likewise expects it to be current when each frame begins.
    glUseProgram(program);
    // These values stand if no light is active: no direct light, and an even ambient of 0.6 from
    // above and below. Otherwise the first enabled light on an active object replaces them and the
    // rest are ignored.
    glm::vec3 lightDirection(0.3f, -1, 0.5f), lightColor(0), ambient(0.6f), groundAmbient(0.6f);
    for (Engine::Light* light : game.runtime.CurrentScene().Tracked<Engine::Light>()) {
        if (!light->IsEnabled() || !light->GetGameObject().ActiveInHierarchy()) continue;
        lightDirection = light->GetTransform().Rotation() * Engine::Vec3(0, 0, 1);
        lightColor = glm::vec3(light->color.r, light->color.g, light->color.b) * light->intensity;
        ambient = {light->ambient.r, light->ambient.g, light->ambient.b};
        groundAmbient = {light->groundAmbient.r, light->groundAmbient.g, light->groundAmbient.b};
        break;
    }
    // The shader uses the direction in dot products without normalising it, so it must have length
    // 1 here or the diffuse term would be scaled by its length.
    lightDirection = glm::normalize(lightDirection);
    glUniform3f(glGetUniformLocation(program, "uLightDirection"), lightDirection.x,
                lightDirection.y, lightDirection.z);
    glUniform3f(glGetUniformLocation(program, "uLightColor"), lightColor.x, lightColor.y,
                lightColor.z);
    glUniform3f(glGetUniformLocation(program, "uAmbient"), ambient.x, ambient.y, ambient.z);
    glUniform3f(glGetUniformLocation(program, "uGroundAmbient"), groundAmbient.x, groundAmbient.y,
                groundAmbient.z);
    glUniform3f(glGetUniformLocation(program, "uCameraPosition"), eye.x, eye.y, eye.z);

    // The 3D view's own target, when the quality level multisamples or scales.
    const int targetWidth = std::max(1, static_cast<int>(std::lround(width * scale)));
    // Rounded to the nearest pixel and kept at 1 or more, since a target of size 0 could not be
    // drawn to. At scale 0.5, 1280 by 720 becomes 640 by 360.
    const int targetHeight = std::max(1, static_cast<int>(std::lround(height * scale)));
    const bool ownTarget = !sceneDraws.empty() && (samples > 1 || targetWidth != width);
    // Zero is the window's own framebuffer, so binding target works the same whether or not a
    // separate one was made.
    GLuint target = 0, resolve = 0;
    if (ownTarget) {
        GLuint buffers[2];
        glGenRenderbuffers(2, buffers);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples > 1 ? samples : 0, GL_RGBA8,
                                         targetWidth, targetHeight);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
        // Colour and depth must have the same sample count and size, or the framebuffer is not
        // complete. A count of 0 asks for ordinary single-sampled storage.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples > 1 ? samples : 0,
                                         GL_DEPTH24_STENCIL8, targetWidth, targetHeight);
        glGenFramebuffers(1, &target);
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  buffers[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  buffers[1]);
        // GL does not stretch a multisampled image while resolving it, so this case needs a
        // single-sampled stop between. It holds colour only, because no depth test happens after
        // the resolve.
        if (samples > 1 && targetWidth != width) {
            // Multisampled and scaled: resolve at its size, then scale up.
            GLuint color = 0;
            glGenRenderbuffers(1, &color);
            glBindRenderbuffer(GL_RENDERBUFFER, color);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, targetWidth, targetHeight);
            glGenFramebuffers(1, &resolve);
            glBindFramebuffer(GL_FRAMEBUFFER, resolve);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    auto drawAll = [&](const std::vector<Draw>& list) {
        for (const Draw& draw : list) {
            if (draw.blend) {
                glEnable(GL_BLEND);
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                    GL_ONE_MINUS_SRC_ALPHA);
                // See-through draws are still tested against the solid scene but leave no depth,
                // so one pane does not cut out another behind or crossing it.
                glDepthMask(GL_FALSE);
            } else {
                glDisable(GL_BLEND);
                glDepthMask(GL_TRUE);
            }
            // Clockwise is the front for an ordinary model and counter-clockwise for a mirrored
            // one. Without the swap, back-face culling would remove a mirrored mesh's visible side
            // and show its inside.
            glFrontFace(draw.mirrored ? GL_CCW : GL_CW);
            glUniformMatrix4fv(uModel, 1, GL_FALSE, glm::value_ptr(draw.model));
            // The inverse transpose keeps normals perpendicular under uneven scaling. With scale
            // (2, 1, 1), normal (1, 1, 0) becomes (0.5, 1, 0), and the surface direction (1, -1,
            // 0) becomes (2, -1, 0): their dot product is still 0.
            const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(draw.model)));
            glUniformMatrix3fv(uNormalMatrix, 1, GL_FALSE, glm::value_ptr(normal));
            glUniform4fv(uColor, 1, glm::value_ptr(draw.color));
            glUniform1i(uUnlit, draw.unlit ? 1 : 0);
            glBindTexture(GL_TEXTURE_2D, draw.texture);
            glBindVertexArray(draw.mesh.vao);
            glDrawElements(GL_TRIANGLES, draw.mesh.count, GL_UNSIGNED_INT, nullptr);
        }
    };

    std::vector<double> times, cpuTimes;
    // Room for every sample up front, so that growing a vector does not add to a measured frame.
    times.reserve(static_cast<size_t>(frames));
    cpuTimes.reserve(static_cast<size_t>(frames));
    // CPU time of the whole process, the rasteriser's threads among them, in ms.
    auto cpuNow = [] { return static_cast<double>(std::clock()) * 1000.0 / CLOCKS_PER_SEC; };
    for (int frame = 0; frame < frames; ++frame) {
        const auto start = Clock::now();
        const double cpuStart = cpuNow();
        window.Pump();
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glViewport(0, 0, ownTarget ? targetWidth : width, ownTarget ? targetHeight : height);
        // glClear obeys the depth mask, and the previous frame may have ended on a blended draw
        // that turned it off. Without this line the old depths would survive the clear.
        glDepthMask(GL_TRUE);
        glClearColor(clear.r, clear.g, clear.b, 1);
        // The sky's bands cover every pixel, so a colour clear before them would be wasted, and
        // depth is cleared only if something is to be tested against it. With a sky and no 3D
        // draws there is nothing to clear.
        const GLbitfield bits =
            (sky ? 0 : GL_COLOR_BUFFER_BIT) | (sceneDraws.empty() ? 0 : GL_DEPTH_BUFFER_BIT);
        if (bits != 0) glClear(bits);
        if (sky) {
            // The game's sky: the same bands of scissored clears.
            const int skyHeight = ownTarget ? targetHeight : height;
            glEnable(GL_SCISSOR_TEST);
            for (int band = 0; band < 64; ++band) {
                // A band ends where the next begins, so integer rounding leaves no gaps: at height
                // 720, band 0 covers rows 0 to 10 and band 3 covers rows 33 to 44. Below 64 rows
                // some bands are empty and are skipped.
                const int low = skyHeight * band / 64, high = skyHeight * (band + 1) / 64;
                if (high <= low) continue;
                // Smoothstep taken at the band's centre, from the background at the bottom to
                // skyTop at the top. Band 16 has u of about 0.258 and t of about 0.165, so it is
                // still close to the bottom colour.
                const float u = (static_cast<float>(band) + 0.5f) / 64, t = u * u * (3 - 2 * u);
                const glm::vec4 shade = clear + (skyTop - clear) * t;
                glScissor(0, low, ownTarget ? targetWidth : width, high - low);
                glClearColor(shade.r, shade.g, shade.b, 1);
                glClear(GL_COLOR_BUFFER_BIT);
            }
            // Scissoring also limits draws and blits, so left on it would confine the rest of the
            // frame to the last band.
            glDisable(GL_SCISSOR_TEST);
        }
        if (!sceneDraws.empty()) {
            glUniformMatrix4fv(uViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
            glEnable(GL_DEPTH_TEST);
            // Less-or-equal lets a later draw at exactly the same depth show over an earlier one.
            glDepthFunc(GL_LEQUAL);
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            drawAll(sceneDraws);
            // Culling and depth testing are for the scene alone. The UI quads all lie at depth 0
            // and rely on their order to cover the scene and each other.
            glDisable(GL_CULL_FACE);
            glDisable(GL_DEPTH_TEST);
        }
        if (ownTarget) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, target);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve ? resolve : 0);
            // Three cases: multisampled at full size resolves straight into the window; scaled
            // without multisampling is stretched with a linear filter; with both, the first blit
            // resolves at the target's size and the second stretches. Where sizes match, the
            // nearest filter is enough, since pixels map one to one.
            const bool sameSize = targetWidth == width;
            glBlitFramebuffer(0, 0, targetWidth, targetHeight, 0, 0,
                              resolve || sameSize ? targetWidth : width,
                              resolve || sameSize ? targetHeight : height, GL_COLOR_BUFFER_BIT,
                              resolve || sameSize ? GL_NEAREST : GL_LINEAR);
            if (resolve) {
                glBindFramebuffer(GL_READ_FRAMEBUFFER, resolve);
                glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
                glBlitFramebuffer(0, 0, targetWidth, targetHeight, 0, 0, width, height,
                                  GL_COLOR_BUFFER_BIT, GL_LINEAR);
            }
            // From here on drawing goes to the window at its full size, so the UI stays sharp
            // whatever the scale of the 3D view.
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, width, height);
        }
        glUseProgram(uiProgram);
        uiBatch.DrawRuns();
        glUseProgram(program);
        // Read before the swap, because the back buffer's contents are undefined afterwards. The
        // extra time falls in a single frame, which hardly moves a median over many.
        if (!shot.empty() && frame + 1 == frames) {
            // The last frame as a picture, to hold beside the game's.
            Engine::Texture picture;
            picture.width = width;
            picture.height = height;
            picture.pixels.resize(static_cast<size_t>(width) * height * 4);
            glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, picture.pixels.data());
            const size_t row = static_cast<size_t>(width) * 4;
            // GL returns the bottom row first, so rows are swapped end for end. At height 5, rows
            // 0 and 1 trade with 4 and 3, and the middle row stays.
            for (int y = 0; y < height / 2; ++y)
                std::swap_ranges(
                    picture.pixels.begin() + static_cast<std::ptrdiff_t>(y * row),
                    picture.pixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                    picture.pixels.end() - static_cast<std::ptrdiff_t>((y + 1) * row));
            std::string error;
            // A picture that cannot be written is reported, but the timings are still printed and
            // the exit code stays 0.
            if (!Engine::SavePng(shot, picture, &error))
                std::fprintf(stderr, "reference_renderer: %s\n", error.c_str());
        }
        SDL_GL_SwapWindow(window.window);
        // Waits for the GL work to complete before the clock is read; otherwise the time could
        // cover little more than handing over the commands.
        glFinish();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        cpuTimes.push_back(cpuNow() - cpuStart);
    }
    std::printf("reference %s: %d frames at %dx%d, %zu 3D draws, %zu UI quads in %zu draws%s\n",
                menu ? "menu" : "board", frames, width, height, sceneDraws.size(), uiDraws.size(),
                uiBatch.runs.size(), clearedByPanel ? ", background as a clear" : "");
    // The median keeps a few slow frames, such as the first ones, from shifting the result as they
    // would a mean.
    std::printf("frame median: %.3f ms\n", Median(times));
    std::printf("frame cpu median: %.3f ms\n", Median(cpuTimes));
    return 0;
}
