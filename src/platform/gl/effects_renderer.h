#pragma once
// Particles as camera-facing quads (one instanced draw for every system) and trails as ribbons
// turned toward the camera (one draw for every trail), blended over the scene.
#include "platform/engine/engine.h"
#include "platform/gl/render_context.h"

#include <vector>

namespace ts {

class EffectsRenderer {
public:
    void Draw(const Engine& engine, const CameraView& view, RenderContext& ctx);
    void Forget();

private:
    void CollectParticles(const Engine& engine);
    void CollectTrails(const Engine& engine, const CameraView& view);
    void DrawParticles(const CameraView& view, RenderContext& ctx);
    void DrawTrails(const CameraView& view, RenderContext& ctx);

    std::vector<float> particles_;       // position, size, colour per particle
    std::vector<float> ribbon_;          // position, colour per vertex
    gl::Buffer corners_;
    gl::VertexArray particleVao_, ribbonVao_;
    gl::StreamBuffer particleBuffer_{GL_ARRAY_BUFFER}, ribbonBuffer_{GL_ARRAY_BUFFER};
};

}  // namespace ts
