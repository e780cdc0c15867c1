#pragma once
// Draws an engine's frame with OpenGL ES 3.0, or WebGL 2 in the browser: every camera by depth
// (into its target texture or the screen), the sky, meshes, effects, then the UI canvases on top.
// Needs a current context.
#include "platform/engine/engine.h"
#include "platform/gl/effects_renderer.h"
#include "platform/gl/font_source.h"
#include "platform/gl/gl_shaders.h"
#include "platform/gl/gpu_cache.h"
#include "platform/gl/render_context.h"
#include "platform/gl/scene_renderer.h"
#include "platform/gl/text_cache.h"
#include "platform/gl/ui_renderer.h"

#include <string>
#include <vector>

namespace ts {

class Renderer {
public:
    explicit Renderer(FontSource& fonts);    // the backend's fonts, which outlive the renderer
    bool Init(std::string& error);            // programs and fonts; again after ContextLost
    void PrepareShaders() { shaders_.Prepare(); }   // the rest of the programs, compiled beside the caller
    void Draw(const Engine& engine);          // one frame into the screen's back buffer
    void ContextLost();                       // every GL name is already gone: drop them all
    void Release();                           // deletes every GL object (the context is still current)

    const FrameStats& Stats() const { return stats_; }   // of the last frame
    // The overdraw measure: frames show, in red, how many mesh fragments each pixel was shaded
    // by (1/255 each), on black where the sky would be; no sky, effects or UI.
    void CountOverdraw(bool on) { counting_ = on; scene_.SetCounting(on); }
    FontSource& Fonts() { return fonts_; }
    TextCache& Texts() { return texts_; }
    MeshCache& Meshes() { return meshes_; }
    TextureCache& Textures() { return textures_; }

private:
    void DrawCamera(const Engine& engine, const Camera& camera, bool firstOnScreen);
    void DrawBars(const Engine& engine, const Camera& camera);   // the sky beside a pillarboxed play area
    void DrawColumnEdges(const Engine& engine, const Camera& camera);   // its sides fading into them
    static constexpr float kColumnEdgeShare = 0.07f;             // of the play area's width, each side
    static void UsePlayArea(const Viewport& viewport);          // viewport and scissor on the play area
    CameraView ViewOf(const Camera& camera, int width, int height) const;

    gl::Shaders shaders_;
    MeshCache meshes_;
    TextureCache textures_;
    FontSource& fonts_;
    TextCache texts_;
    SceneRenderer scene_;
    EffectsRenderer effects_;
    UiRenderer ui_;
    FrameStats stats_;
    std::vector<const Camera*> cameras_;
    uint64_t frame_ = 0;
    bool fontsOpen_ = false;
    bool counting_ = false;
    bool ready_ = false;
};

}  // namespace ts
