#pragma once
// What the parts of the renderer share while drawing one frame.
#include "platform/engine/math.h"
#include "platform/gl/gl_shaders.h"
#include "platform/gl/gpu_cache.h"

namespace ts {

struct FrameStats {
    int drawCalls = 0;
    int meshInstances = 0;
    int meshesCulled = 0;     // outside the view or behind an occluder
    int particles = 0;
    int trailSegments = 0;
    int uiTriangles = 0;
    int cameras = 0;
};

struct RenderContext {
    gl::Shaders& shaders;
    MeshCache& meshes;
    TextureCache& textures;
    FrameStats& stats;
};

// One camera's view of the frame.
struct CameraView {
    Mat4 view{1}, projection{1}, viewProj{1};
    Vec3 position{0}, right{1, 0, 0}, up{0, 1, 0};
    int width = 1, height = 1;
    bool orthographic = false;
};

}  // namespace ts
