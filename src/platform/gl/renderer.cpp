// Drawing an engine's frame with OpenGL ES 3.0, camera by camera.
#include "platform/gl/renderer.h"

#include "platform/engine/log.h"

#include <algorithm>

namespace ts {

Renderer::Renderer(FontSource& fonts) : fonts_(fonts), texts_(fonts_) {}

bool Renderer::Init(std::string& error) {
    std::string log;
    if (!shaders_.Build(log)) {
        error = "a shader did not compile: " + log;
        return false;
    }
    if (!fontsOpen_) {
        std::string fontError;
        fontsOpen_ = fonts_.Open(fontError);
        if (!fontsOpen_) Log::Warn("text: {}; labels will not show", fontError);
    }
    ready_ = true;
    return true;
}

CameraView Renderer::ViewOf(const Camera& camera, int width, int height) const {
    CameraView v;
    v.width = std::max(1, width);
    v.height = std::max(1, height);
    v.view = camera.View();
    v.projection = camera.Projection(static_cast<float>(v.width) / static_cast<float>(v.height));
    v.viewProj = v.projection * v.view;
    v.orthographic = camera.orthographic;
    const Transform& t = camera.transform();
    v.position = t.Position();
    v.right = t.Right();
    v.up = t.Up();
    return v;
}

void Renderer::DrawCamera(const Engine& engine, const Camera& camera, bool firstOnScreen) {
    RenderContext ctx{shaders_, meshes_, textures_, stats_};
    int width = engine.screen.width, height = engine.screen.height;
    bool clearColor = firstOnScreen;
    if (camera.targetTexture) {
        GpuTexture* target = textures_.Target(camera.targetTexture);
        if (!target) return;
        glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer.get());
        width = target->width;
        height = target->height;
        clearColor = true;
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, width, height);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        UsePlayArea(engine.viewport);
    }
    const bool sky = camera.clearToSky && engine.renderSettings.skybox && !counting_;
    const Color& bg = counting_ ? Color(0, 0, 0, 0) : camera.backgroundColor;
    glClearColor(bg.r, bg.g, bg.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT | (clearColor ? GL_COLOR_BUFFER_BIT : 0));
    const CameraView view = ViewOf(camera, width, height);
    scene_.DrawMeshes(engine, view, ctx);
    if (sky && clearColor) scene_.DrawSky(engine, camera, view, ctx);
    scene_.DrawTransparent(ctx);
    if (!counting_) effects_.Draw(engine, view, ctx);
    stats_.cameras++;
    if (camera.targetTexture) glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// The clear of the play area is held to it by the scissor, so the bars are drawn first, over the
// whole window: the same camera and field of view at the window's aspect, so the sky runs on
// unbroken across the edges of the play area.
void Renderer::DrawBars(const Engine& engine, const Camera& camera) {
    const Viewport& v = engine.viewport;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, v.windowWidth, v.windowHeight);
    const Color& bg = camera.backgroundColor;
    glClearColor(bg.r, bg.g, bg.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!camera.clearToSky || !engine.renderSettings.skybox || counting_) return;
    RenderContext ctx{shaders_, meshes_, textures_, stats_};
    scene_.DrawSky(engine, camera, ViewOf(camera, v.windowWidth, v.windowHeight), ctx);
}

// The play area's sides fade into the bars, over the 3D view and under the interface.
void Renderer::DrawColumnEdges(const Engine& engine, const Camera& camera) {
    const Viewport& v = engine.viewport;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, v.windowWidth, v.windowHeight);
    glScissor(v.x, v.y, std::max(1, v.width), std::max(1, v.height));
    glEnable(GL_SCISSOR_TEST);
    RenderContext ctx{shaders_, meshes_, textures_, stats_};
    const float left = static_cast<float>(v.x), right = static_cast<float>(v.x + v.width);
    scene_.DrawEdgeFade(engine, camera, ViewOf(camera, v.windowWidth, v.windowHeight), ctx,
                        Vec4(left, right, kColumnEdgeShare * static_cast<float>(v.width), 1));
}

void Renderer::UsePlayArea(const Viewport& v) {
    glViewport(v.x, v.y, std::max(1, v.width), std::max(1, v.height));
    glScissor(v.x, v.y, std::max(1, v.width), std::max(1, v.height));
    glEnable(GL_SCISSOR_TEST);
}

void Renderer::Draw(const Engine& engine) {
    stats_ = FrameStats{};
    ++frame_;
    if (!ready_) return;
    cameras_.clear();
    engine.world.Each<Camera>([&](const Camera& c) {
        if (c.enabled && c.object().ActiveInHierarchy()) cameras_.push_back(&c);
    });
    // By depth, ties in creation order (insertion sort: few cameras, and no allocation).
    for (size_t i = 1; i < cameras_.size(); ++i)
        for (size_t j = i; j > 0 && cameras_[j - 1]->depth > cameras_[j]->depth; --j) std::swap(cameras_[j - 1], cameras_[j]);
    bool screenCleared = false;
    for (const Camera* c : cameras_) {   // target textures first, so the screen's cameras can show them
        if (c->targetTexture) DrawCamera(engine, *c, false);
    }
    if (engine.viewport.Pillarboxed()) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, engine.viewport.windowWidth, engine.viewport.windowHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);   // the bars of a frame without a screen camera
        for (const Camera* c : cameras_)
            if (!c->targetTexture) {
                DrawBars(engine, *c);
                break;
            }
    }
    const Camera* screenCamera = nullptr;
    for (const Camera* c : cameras_) {
        if (c->targetTexture) continue;
        DrawCamera(engine, *c, !screenCleared);
        if (!screenCamera) screenCamera = c;
        screenCleared = true;
    }
    if (screenCamera && engine.viewport.Pillarboxed()) DrawColumnEdges(engine, *screenCamera);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    UsePlayArea(engine.viewport);
    if (!screenCleared) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    RenderContext ctx{shaders_, meshes_, textures_, stats_};
    if (!counting_) ui_.Draw(engine, ctx, texts_, frame_);
    glDisable(GL_SCISSOR_TEST);   // capture and the next frame start from the whole window
    if (frame_ % 120 == 0) {   // now and then, let go of what nothing draws any more
        meshes_.Purge();
        textures_.Purge();
        texts_.Purge(frame_);
    }
}

void Renderer::ContextLost() {
    shaders_.Forget();
    meshes_.Forget();
    textures_.Forget();
    texts_.Forget();
    scene_.Forget();
    effects_.Forget();
    ui_.Forget();
    ready_ = false;
}

void Renderer::Release() {
    shaders_ = gl::Shaders{};
    meshes_.Clear();
    textures_.Clear();
    texts_.Clear();
    scene_ = SceneRenderer{};
    effects_ = EffectsRenderer{};
    ui_ = UiRenderer{};
    ready_ = false;
}

}  // namespace ts
