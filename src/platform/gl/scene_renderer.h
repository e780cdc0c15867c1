#pragma once
// A camera's 3D pass: opaque meshes in instanced batches of one program, texture and mesh, the
// sky where nothing was drawn, then transparent meshes from far to near.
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
    };
    void DrawSkyPass(const Engine& engine, const Camera& camera, const CameraView& view, RenderContext& ctx, Vec4 fade, bool flat);
    void Collect(const Engine& engine, const CameraView& view, RenderContext& ctx);
    void WriteInstances(const CameraView& view);
    void SetLighting(const Engine& engine);
    void DrawRange(const std::vector<Draw>& list, size_t first, size_t count, size_t firstInstance, RenderContext& ctx);

    std::vector<Draw> opaque_, transparent_;
    std::vector<float> instances_;
    size_t transparentBase_ = 0;     // instance index of the first transparent draw
    gl::StreamBuffer instanceBuffer_{GL_ARRAY_BUFFER};
    gl::VertexArray emptyVao_;       // the sky's triangle needs no vertex inputs
    GLuint boundProgram_ = 0;
    uint32_t programsReady_ = 0;     // mesh programs given this camera's light
    Vec3 toLight_{0, 1, 0}, lightColor_{1, 1, 1}, ambient_{0, 0, 0};
};

}  // namespace ts
