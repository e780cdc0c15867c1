#pragma once
// A camera's 3D pass: opaque meshes in instanced batches of one program, texture and mesh, each
// batch near to far, the sky where nothing was drawn, then transparent meshes from far to near.
// Meshes outside the view, or wholly behind an occluding ball (`MeshRenderer::occludes`), are
// left out.
#include "platform/engine/engine.h"
#include "platform/gl/render_context.h"

#include <vector>

namespace ts {

class SceneRenderer {
public:
    void DrawMeshes(const Engine& engine, const CameraView& view, RenderContext& ctx);
    void DrawSky(const Engine& engine, const Camera& camera, const CameraView& view, RenderContext& ctx);
    // Over a pillarboxed play area: `fade` holds its left and right edges and the fade's width
    // (window pixels); the view is the bars' one, at the window's aspect.
    void DrawEdgeFade(const Engine& engine, const Camera& camera, const CameraView& view, RenderContext& ctx, Vec4 fade);
    void DrawTransparent(RenderContext& ctx);   // after DrawMeshes of the same camera
    void Forget();
    // Counting: every mesh fragment that passes the depth test adds 1/255 to the red channel
    // instead of its colour (the overdraw measure; the caller clears to black and skips the sky).
    void SetCounting(bool on) { counting_ = on; }

private:
    struct Draw {
        uint32_t program;            // lit * 2 + textured
        bool mirrored;               // a negative scale turns its triangles around
        GLuint texture;
        const GpuMesh* mesh;
        const MeshRenderer* renderer;
        float depth;                 // view-space z (more negative is farther)
        uint32_t order;              // creation order: the tie-break that keeps frames stable
        int drawOrder;               // the renderer's: opaque draws rise through it
        Vec3 center;                 // of the sphere around it, in the world
        float radius;
    };
    void DrawSkyPass(const Engine& engine, const Camera& camera, const CameraView& view, RenderContext& ctx, Vec4 fade, bool flat);
    struct Occluder {
        Vec3 center;
        float radius;
        const MeshRenderer* renderer;
    };
    static constexpr size_t kMaxOccluders = 4;
    void Collect(const Engine& engine, const CameraView& view, RenderContext& ctx);
    void WriteInstances(const CameraView& view);
    void SetLighting(const Engine& engine);
    void DrawRange(const std::vector<Draw>& list, size_t first, size_t count, size_t firstInstance, RenderContext& ctx);

    std::vector<Draw> opaque_, transparent_;
    std::vector<Occluder> occluders_;
    std::vector<float> instances_;
    size_t transparentBase_ = 0;     // instance index of the first transparent draw
    gl::StreamBuffer instanceBuffer_{GL_ARRAY_BUFFER};
    gl::VertexArray emptyVao_;       // the sky's grid needs no vertex inputs
    GLuint boundProgram_ = 0;
    uint32_t programsReady_ = 0;     // mesh programs given this camera's light
    bool counting_ = false;
    Vec3 toLight_{0, 1, 0}, lightColor_{1, 1, 1}, ambient_{0, 0, 0};
};

}  // namespace ts
