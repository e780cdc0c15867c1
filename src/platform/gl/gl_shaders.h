#pragma once
// The renderer's GLSL ES 3.00 programs and their uniforms. Vertex inputs have fixed locations
// (the layouts below), so any vertex array works with any program of its kind.
#include "platform/gl/gl_objects.h"

#include <string>

namespace ts::gl {

// Locations of the mesh program's inputs: per vertex, then per instance.
enum MeshInput : GLuint {
    kPosition = 0, kNormal = 1, kUv = 2,
    kClip0 = 3,           // four columns of model-view-projection: 3..6
    kNormalMatrix0 = 7,   // three columns: 7..9
    kInstanceColor = 10, kUvTransform = 11,
};

struct MeshProgram {      // lit or unlit, with or without a texture
    Program program;
    GLint lightDir = -1, lightColor = -1, ambient = -1, texture = -1;
};

// The sky's grid over the screen, drawn at the far plane: its vertices come from gl_VertexID.
inline constexpr int kSkyColumns = 8, kSkyRows = 32, kSkyVertices = kSkyColumns * kSkyRows * 6;

struct SkyProgram {
    Program program;
    GLint inverseViewProj = -1, top = -1, bottom = -1, tint = -1, texture = -1, fade = -1, flat = -1;
};

struct BillboardProgram { // particles: a unit quad per instance, facing the camera
    Program program;
    GLint viewProj = -1, right = -1, up = -1;
};

struct ColorProgram {     // trails: positions with colours
    Program program;
    GLint viewProj = -1;
};

struct UiProgram {        // the canvas: positions in canvas units, uv, colour
    Program program;
    GLint projection = -1, texture = -1;
};

// Programs are linked when first drawn with (a start links only what its first frame needs);
// Build links the canvas's program at once, to learn early that the driver takes our GLSL.
// Prepare hands the driver the others at once without waiting for any: where compiling goes on
// beside the caller (a browser's GPU process) they are ready, or nearly, when first drawn with.
class Shaders {
public:
    bool Build(std::string& log);
    void Prepare();
    const MeshProgram& Mesh(bool lit, bool textured);
    const MeshProgram& Counting();                      // meshes adding 1/255 of red per fragment
    const SkyProgram& Sky(bool textured);
    const BillboardProgram& Billboards();
    const ColorProgram& Colored();
    const UiProgram& Ui();
    void Forget();                                      // the context is gone: drop every name

private:
    enum Kind { kMesh0 = 0, kSky0 = 4, kBillboards = 6, kColored = 7, kKinds = 8 };   // mesh: +2 lit, +1 textured
    Program Linked(int kind, std::string& log);   // a prepared program finished, or one made now
    void Failed(const std::string& log);
    PendingProgram pending_[kKinds];
    MeshProgram mesh_[4];
    MeshProgram counting_;
    SkyProgram sky_[2];
    BillboardProgram billboards_;
    ColorProgram colored_;
    UiProgram ui_;
    bool reported_ = false;
};

}  // namespace ts::gl
