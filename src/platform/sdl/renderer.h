#pragma once
// Draws an engine's frame with OpenGL ES 3.0: every camera by depth (into its target texture or
// the screen), the sky, meshes, effects, then the UI canvases on top. Needs a current context.
#include "platform/engine/engine.h"
#include "platform/sdl/effects_renderer.h"
#include "platform/sdl/font_set.h"
#include "platform/sdl/gl_shaders.h"
#include "platform/sdl/gpu_cache.h"
#include "platform/sdl/render_context.h"
#include "platform/sdl/scene_renderer.h"
#include "platform/sdl/text_cache.h"
#include "platform/sdl/ui_renderer.h"

#include <string>
#include <vector>

namespace ts {

class Renderer {
public:
    Renderer();
    bool Init(std::string& error);            // programs and fonts; again after ContextLost
    void Draw(const Engine& engine);          // one frame into the screen's back buffer
    void ContextLost();                       // every GL name is already gone: drop them all
    void Release();                           // deletes every GL object (the context is still current)

    const FrameStats& Stats() const { return stats_; }   // of the last frame
    FontSet& Fonts() { return fonts_; }
    TextCache& Texts() { return texts_; }
    MeshCache& Meshes() { return meshes_; }
    TextureCache& Textures() { return textures_; }

private:
    void DrawCamera(const Engine& engine, const Camera& camera, bool firstOnScreen);
    void DrawBars(const Engine& engine, const Camera& camera);   // the sky beside a pillarboxed play area
    static void UsePlayArea(const Viewport& viewport);          // viewport and scissor on the play area
    CameraView ViewOf(const Camera& camera, int width, int height) const;

    gl::Shaders shaders_;
    MeshCache meshes_;
    TextureCache textures_;
    FontSet fonts_;
    TextCache texts_;
    SceneRenderer scene_;
    EffectsRenderer effects_;
    UiRenderer ui_;
    FrameStats stats_;
    std::vector<const Camera*> cameras_;
    uint64_t frame_ = 0;
    bool fontsOpen_ = false;
    bool ready_ = false;
};

}  // namespace ts
