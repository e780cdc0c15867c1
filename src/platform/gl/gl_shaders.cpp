// The renderer's shader programs and their uniforms.
#include "platform/gl/gl_shaders.h"

#include "platform/engine/log.h"

namespace ts::gl {
namespace {

// Holds the GLSL sources of the renderer's programs and turns them into linked programs, with
// their uniform locations, when a draw first asks for one. A getter returns its cached entry if
// that has a program; otherwise it links one, looks up the uniforms and stores both. The eight
// kinds in kSources can be started ahead by Prepare, and Linked then finishes the started program
// instead of making a new one. The counting and canvas programs are outside that table and go
// through Link, which waits for the result. After the context is lost, Forget must empty the
// entries before Build and the getters fill them again.
constexpr const char* kVersion = "#version 300 es\n";

// Lighting is worked out per vertex: on a software rasteriser the fragments are the cost, and
// the game's shapes are smooth enough for it. Each instance brings its whole transform to clip
// space, so a vertex needs one matrix product for its position.
constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iClip0;
layout(location = 4) in vec4 iClip1;
layout(location = 5) in vec4 iClip2;
layout(location = 6) in vec4 iClip3;
layout(location = 7) in vec3 iNormal0;
layout(location = 8) in vec3 iNormal1;
layout(location = 9) in vec3 iNormal2;
layout(location = 10) in vec4 iColor;
layout(location = 11) in vec4 iUvTransform;   // offset xy, scale zw
uniform vec3 uLightDir;      // toward the light
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec4 vColor;
#ifdef TEXTURED
out vec2 vUv;
#endif
void main() {
    gl_Position = mat4(iClip0, iClip1, iClip2, iClip3) * vec4(aPosition, 1.0);
    vColor = iColor;
#ifdef LIT
    vec3 n = normalize(mat3(iNormal0, iNormal1, iNormal2) * aNormal);
    vColor.rgb *= uAmbient + uLightColor * max(dot(n, uLightDir), 0.0);
#endif
#ifdef TEXTURED
    vUv = aUv * iUvTransform.zw + iUvTransform.xy;
#endif
}
)";

// TEXTURED has to be defined alike for both stages, since vUv is declared under it on each side.
// The precision line is needed because a GLSL ES fragment shader has no default precision for
// floats.
constexpr const char* kMeshFragment = R"(
precision mediump float;
in vec4 vColor;
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uTexture;
#endif
out vec4 oColor;
void main() {
#ifdef TEXTURED
    oColor = vColor * texture(uTexture, vUv);
#else
    oColor = vColor;
#endif
}
)";

// The overdraw count: each fragment drawn adds one to the red channel (blending adds).
constexpr const char* kCountFragment = R"(
precision mediump float;
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vec4(1.0 / 255.0, 0.0, 0.0, 1.0); }
)";

// The sky is a grid over the screen. Its view direction is linear over the screen before it is
// normalised, and its colour changes slowly with it, so a plain sky is shaded at the grid's
// vertices and a pixel only takes the interpolated colour: on a software rasteriser the sky is
// half the screen's pixels. A panorama still needs its lookup per pixel.
constexpr const char* kSkyColor = R"(
vec3 SkyColor(vec3 d, vec3 top, vec3 bottom) {   // d of unit length
    float t = clamp(d.y * 0.5 + 0.5, 0.0, 1.0);
    vec3 col = mix(bottom, top, t * t * (3.0 - 2.0 * t));
    // A soft glow low on one side of the sky, so that its turning shows.
    float g = max(d.z, 0.0);
    g = g * g;
    return col + vec3(g * g * g * (1.0 - abs(d.y)) * 0.12);
}
)";

// Draws without vertex attributes: the grid cell and its corner come from gl_VertexID. With 8
// columns and 32 rows, vertex 61 is corner 1 of cell 10, which is column 2 of row 1, so p is (3/8,
// 1/32) * 2 - 1 = (-0.25, -0.9375). The textured variant passes its direction on without
// normalising it, because only the unnormalised one interpolates exactly across the screen.
constexpr const char* kSkyVertex = R"(
uniform mat4 uInverseViewProj;   // of the camera's rotation and the sky's turn
#ifdef TEXTURED
out vec3 vDirection;
#else
uniform vec4 uTop;
uniform vec4 uBottom;
uniform vec4 uTint;
uniform float uFlat;             // above 0.5: a plain colour, uTop (a camera that clears to it)
out vec3 vColor;
#endif
void main() {
    int quad = gl_VertexID / 6, corner = gl_VertexID % 6;   // two triangles a grid cell
    int cx = (corner == 1 || corner == 2 || corner == 4) ? 1 : 0;
    int cy = (corner == 2 || corner == 4 || corner == 5) ? 1 : 0;
    vec2 p = vec2(float(quad % SKY_COLUMNS + cx) / float(SKY_COLUMNS), float(quad / SKY_COLUMNS + cy) / float(SKY_ROWS)) * 2.0 - 1.0;
    vec4 w = uInverseViewProj * vec4(p, 1.0, 1.0);
#ifdef TEXTURED
    vDirection = w.xyz / w.w;
#else
    vec3 d = normalize(w.xyz / w.w);
    vColor = (uFlat > 0.5 ? uTop.rgb : SkyColor(d, uTop.rgb, uBottom.rgb)) * uTint.rgb;
#endif
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// FadeAlpha measures the distance to the nearer edge. With edges at 400 and 800 and a width of 40,
// a pixel at x = 410 is 10 inside and gets 1 - 0.156, about 0.84; from 40 inwards it is 0, and
// outside the edges it stays 1. In the panorama branch a direction along +z lands on the middle of
// the texture, and the clamp keeps rounding from handing asin a value beyond 1. A flat sky still
// takes the tint.
constexpr const char* kSkyFragment = R"(
out vec4 oColor;
// The soft edge of a pillarboxed play area: x and y its left and right edges in window pixels,
// z the width over which the sky fades out inwards; w above 0.5 turns it on.
uniform vec4 uFade;
float FadeAlpha() {
    if (uFade.w < 0.5) return 1.0;
    return 1.0 - smoothstep(0.0, uFade.z, min(gl_FragCoord.x - uFade.x, uFade.y - gl_FragCoord.x));
}
#ifdef TEXTURED
in vec3 vDirection;
uniform vec4 uTop;
uniform vec4 uBottom;
uniform vec4 uTint;
uniform float uFlat;
uniform sampler2D uTexture;      // an optional panorama (equirectangular)
void main() {
    vec3 d = vDirection * inversesqrt(dot(vDirection, vDirection));
    vec3 col = SkyColor(d, uTop.rgb, uBottom.rgb);
    vec2 uv = vec2(atan(d.x, d.z) * 0.15915494 + 0.5, asin(clamp(d.y, -1.0, 1.0)) * 0.31830989 + 0.5);
    col *= texture(uTexture, uv).rgb;
    if (uFlat > 0.5) col = uTop.rgb;
    oColor = vec4(col * uTint.rgb, FadeAlpha());
}
#else
in vec3 vColor;
void main() { oColor = vec4(vColor, FadeAlpha()); }
#endif
)";

// The corner is moved along the camera's right and up vectors, so the quad faces the view without
// a matrix of its own. The w of iPositionSize is the full side length: at size 2 the corner (0.5,
// 0.5) lies one unit right and one unit up of the centre.
constexpr const char* kBillboardVertex = R"(
layout(location = 0) in vec2 aCorner;       // -0.5..0.5
layout(location = 1) in vec4 iPositionSize;
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vec3 p = iPositionSize.xyz + (aCorner.x * uRight + aCorner.y * uUp) * iPositionSize.w;
    gl_Position = uViewProj * vec4(p, 1.0);
    vCorner = aCorner;
    vColor = iColor;
}
)";

// Doubling the length makes r equal 1 at the middle of a quad's side, so the disc touches the
// sides and the corners, at about 1.41, are fully transparent. Alpha is untouched up to 0.55 and
// fades from there.
constexpr const char* kBillboardFragment = R"(
precision mediump float;
in vec2 vCorner;
in vec4 vColor;
out vec4 oColor;
void main() {
    float r = length(vCorner) * 2.0;
    oColor = vec4(vColor.rgb, vColor.a * (1.0 - smoothstep(0.55, 1.0, r)));
}
)";

constexpr const char* kColorVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
    gl_Position = uViewProj * vec4(aPosition, 1.0);
    vColor = aColor;
}
)";

constexpr const char* kColorFragment = R"(
precision mediump float;
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; }
)";

constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
    vUv = aUv;
    vColor = aColor;
}
)";

// The texture is sampled for every fragment, so a shape keeps its plain vertex colour only where
// the bound texel is white.
constexpr const char* kUiFragment = R"(
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 oColor;
void main() { oColor = vColor * texture(uTexture, vUv); }
)";

// One row of kSources, which is indexed by Kind: the order of the rows must follow that enum, with
// the mesh rows at 2 for lit plus 1 for textured. The defines end in a newline because the next
// piece of source is appended directly.
struct Source {
    const char* defines;
    const char* vertex;
    const char* fragment;
    bool sky = false;   // the sky's grid size and its colour function come first
};
// By Shaders::Kind.
constexpr Source kSources[] = {
    {"", kMeshVertex, kMeshFragment},
    {"#define TEXTURED\n", kMeshVertex, kMeshFragment},
    {"#define LIT\n", kMeshVertex, kMeshFragment},
    {"#define LIT\n#define TEXTURED\n", kMeshVertex, kMeshFragment},
    {"", kSkyVertex, kSkyFragment, true},
    {"#define TEXTURED\n", kSkyVertex, kSkyFragment, true},
    {"", kBillboardVertex, kBillboardFragment},
    {"", kColorVertex, kColorFragment},
};

// The grid size comes from the constants that also give kSkyVertices, so the shader and the vertex
// count agree. The precision line must stand before kSkyColor, whose floats would have no
// precision in the fragment stage.
std::string SkyHead() {
    return "#define SKY_COLUMNS " + std::to_string(kSkyColumns) + "\n#define SKY_ROWS " + std::to_string(kSkyRows) +
           "\nprecision highp float;\n" + kSkyColor;
}

// Both stages get the same head, which keeps their defines in step, and the version line opens it
// because GLSL accepts nothing but blanks and comments before it. The joined strings live only
// until the StartProgram call returns.
PendingProgram Start(const Source& source) {
    const std::string head = std::string(kVersion) + source.defines + (source.sky ? SkyHead() : std::string());
    return StartProgram((head + source.vertex).c_str(), (head + source.fragment).c_str());
}

// The waiting counterpart of Start, for programs without a Kind.
Program Link(const std::string& defines, const char* vs, const char* fs, std::string& log) {
    const std::string head = std::string(kVersion) + defines;
    return LinkProgram((head + vs).c_str(), (head + fs).c_str(), log);
}

// Gives -1 for an empty program, and GL gives -1 for a uniform the program does not use. glUniform
// calls ignore that location, so a caller may set the light of an unlit program without harm.
GLint U(const Program& p, const char* name) { return p ? glGetUniformLocation(p.get(), name) : -1; }

}  // namespace

// The flag is shared by all programs, so after one failure the logs of others are dropped too,
// until Build clears it.
void Shaders::Failed(const std::string& log) {
    if (!reported_) Log::Error("renderer: a shader did not compile: {}", log);
    reported_ = true;   // once: the same failure would repeat every frame
}

Program Shaders::Linked(int kind, std::string& log) {
    // Moving the pending program out leaves its slot empty, so a kind that fails is started afresh
    // at the next request instead of being finished twice.
    PendingProgram pending = pending_[kind] ? std::move(pending_[kind]) : Start(kSources[kind]);
    return FinishProgram(std::move(pending), log);
}

void Shaders::Prepare() {
    // The order here must match Kind, since the loop below uses the same index for this list,
    // pending_ and kSources.
    const bool made[kKinds] = {bool(mesh_[0].program), bool(mesh_[1].program), bool(mesh_[2].program), bool(mesh_[3].program),
                               bool(sky_[0].program),  bool(sky_[1].program),  bool(billboards_.program), bool(colored_.program)};
    // Kinds already linked or started are passed over, so calling this again does no repeated
    // work.
    for (int kind = 0; kind < kKinds; ++kind)
        if (!made[kind] && !pending_[kind]) pending_[kind] = Start(kSources[kind]);
}

// Lit and textured gives index 3, lit alone 2, textured alone 1. If linking fails the returned
// entry has an empty program, and the next call tries again.
const MeshProgram& Shaders::Mesh(bool lit, bool textured) {
    const int index = (lit ? 2 : 0) + (textured ? 1 : 0);
    MeshProgram& m = mesh_[index];
    if (m.program) return m;
    std::string log;
    m.program = Linked(kMesh0 + index, log);
    if (!m.program) Failed(log);
    m.lightDir = U(m.program, "uLightDir");
    m.lightColor = U(m.program, "uLightColor");
    m.ambient = U(m.program, "uAmbient");
    m.texture = U(m.program, "uTexture");
    return m;
}

const MeshProgram& Shaders::Counting() {
    if (counting_.program) return counting_;
    std::string log;
    // Uses the mesh vertex shader without defines, so the instance inputs stay those of an
    // ordinary mesh draw and no uniforms need setting.
    counting_.program = Link("", kMeshVertex, kCountFragment, log);
    if (!counting_.program) Failed(log);
    return counting_;
}

const SkyProgram& Shaders::Sky(bool textured) {
    SkyProgram& s = sky_[textured ? 1 : 0];
    if (s.program) return s;
    std::string log;
    s.program = Linked(kSky0 + (textured ? 1 : 0), log);
    if (!s.program) Failed(log);
    // In the plain variant the colours are uniforms of the vertex stage and in the textured one of
    // the fragment stage; a lookup by name covers both.
    s.inverseViewProj = U(s.program, "uInverseViewProj");
    s.top = U(s.program, "uTop");
    s.bottom = U(s.program, "uBottom");
    s.tint = U(s.program, "uTint");
    s.texture = U(s.program, "uTexture");
    s.fade = U(s.program, "uFade");
    s.flat = U(s.program, "uFlat");
    return s;
}

const BillboardProgram& Shaders::Billboards() {
    if (billboards_.program) return billboards_;
    std::string log;
    billboards_.program = Linked(kBillboards, log);
    if (!billboards_.program) Failed(log);
    // Locations belong to one linked program, so they are asked for again whenever a new one is
    // made.
    billboards_.viewProj = U(billboards_.program, "uViewProj");
    billboards_.right = U(billboards_.program, "uRight");
    billboards_.up = U(billboards_.program, "uUp");
    return billboards_;
}

const ColorProgram& Shaders::Colored() {
    if (colored_.program) return colored_;
    std::string log;
    colored_.program = Linked(kColored, log);
    if (!colored_.program) Failed(log);
    colored_.viewProj = U(colored_.program, "uViewProj");
    return colored_;
}

const UiProgram& Shaders::Ui() {
    if (ui_.program) return ui_;
    std::string log;
    // Reached only while there is no canvas program; after a successful Build the early return
    // above is taken.
    ui_.program = Link("", kUiVertex, kUiFragment, log);
    if (!ui_.program) Failed(log);
    ui_.projection = U(ui_.program, "uProjection");
    ui_.texture = U(ui_.program, "uTexture");
    return ui_;
}

bool Shaders::Build(std::string& log) {
    std::string linkLog;
    // Links even if a program is already held, and the assignment deletes the old name. Names from
    // a lost context must therefore be forgotten first.
    ui_.program = Link("", kUiVertex, kUiFragment, linkLog);
    if (!ui_.program) {
        log = linkLog;
        return false;
    }
    ui_.projection = U(ui_.program, "uProjection");
    ui_.texture = U(ui_.program, "uTexture");
    // A rebuilt renderer may report its first failure again.
    reported_ = false;
    return true;
}

// Pending programs are dropped as well, or Linked would later finish one whose names belong to the
// lost context. The old uniform locations may stay, because an empty program makes its getter look
// them up anew.
void Shaders::Forget() {
    for (auto& m : mesh_) m.program.Forget();
    counting_.program.Forget();
    for (auto& s : sky_) s.program.Forget();
    billboards_.program.Forget();
    colored_.program.Forget();
    ui_.program.Forget();
    for (auto& p : pending_) p.Forget();
}

}  // namespace ts::gl
