// A camera's 3D pass in instanced batches.
#include "platform/gl/scene_renderer.h"

#include <algorithm>
#include <cstring>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace ts {
namespace {

constexpr size_t kInstanceFloats = 33;   // model-view-projection 16, normal matrix 9, colour 4, uv offset and scale 4
constexpr GLsizei kInstanceStride = kInstanceFloats * sizeof(float);

bool IsTransparent(const Material& m) { return m.transparent || m.color.a < 0.999f; }

void PointInstances(size_t firstInstance) {
    const auto base = static_cast<uintptr_t>(firstInstance) * kInstanceStride;
    auto at = [base](size_t floatOffset) { return reinterpret_cast<const void*>(base + floatOffset * sizeof(float)); };
    for (GLuint c = 0; c < 4; ++c) glVertexAttribPointer(gl::kClip0 + c, 4, GL_FLOAT, GL_FALSE, kInstanceStride, at(c * 4));
    for (GLuint c = 0; c < 3; ++c)
        glVertexAttribPointer(gl::kNormalMatrix0 + c, 3, GL_FLOAT, GL_FALSE, kInstanceStride, at(16 + c * 3));
    glVertexAttribPointer(gl::kInstanceColor, 4, GL_FLOAT, GL_FALSE, kInstanceStride, at(25));
    glVertexAttribPointer(gl::kUvTransform, 4, GL_FLOAT, GL_FALSE, kInstanceStride, at(29));
}

}  // namespace

void SceneRenderer::Collect(const Engine& engine, const CameraView& view, RenderContext& ctx) {
    opaque_.clear();
    transparent_.clear();
    uint32_t order = 0;
    engine.world.Each<MeshRenderer>([&](const MeshRenderer& r) {
        ++order;
        if (!r.enabled || !r.visible || !r.material || !r.object().ActiveInHierarchy()) return;
        const GpuMesh* mesh = ctx.meshes.Get(r.mesh);
        if (!mesh) return;
        const Material& m = *r.material;
        const GLuint texture = m.texture ? ctx.textures.Get(m.texture, true) : 0;
        const Mat4& model = r.object().transform.LocalToWorld();
        Draw d{};
        d.program = (m.shader == ShaderKind::Lit ? 2u : 0u) + (texture ? 1u : 0u);
        d.mirrored = glm::determinant(glm::mat3(model)) < 0;
        d.texture = texture;
        d.mesh = mesh;
        d.renderer = &r;
        d.depth = (view.view * model[3]).z;
        d.order = order;
        d.drawOrder = r.drawOrder;
        (IsTransparent(m) ? transparent_ : opaque_).push_back(d);
    });
    std::sort(opaque_.begin(), opaque_.end(), [](const Draw& a, const Draw& b) {
        if (a.drawOrder != b.drawOrder) return a.drawOrder < b.drawOrder;
        if (a.program != b.program) return a.program < b.program;
        if (a.texture != b.texture) return a.texture < b.texture;
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        if (a.mirrored != b.mirrored) return a.mirrored < b.mirrored;
        return a.order < b.order;
    });
    std::sort(transparent_.begin(), transparent_.end(), [](const Draw& a, const Draw& b) {
        if (a.depth != b.depth) return a.depth < b.depth;   // far first
        return a.order < b.order;
    });
}

void SceneRenderer::WriteInstances(const CameraView& view) {
    instances_.resize((opaque_.size() + transparent_.size()) * kInstanceFloats);
    float* out = instances_.data();
    auto write = [&out, &view](const Draw& d) {
        const Mat4& model = d.renderer->object().transform.LocalToWorld();
        const Material& m = *d.renderer->material;
        const Mat4 clip = view.viewProj * model;
        std::memcpy(out, glm::value_ptr(clip), 16 * sizeof(float));
        const glm::mat3 n = glm::inverseTranspose(glm::mat3(model));
        std::memcpy(out + 16, glm::value_ptr(n), 9 * sizeof(float));
        out[25] = m.color.r, out[26] = m.color.g, out[27] = m.color.b, out[28] = m.color.a;
        out[29] = m.textureOffset.x, out[30] = m.textureOffset.y, out[31] = m.textureScale.x, out[32] = m.textureScale.y;
        out += kInstanceFloats;
    };
    for (const Draw& d : opaque_) write(d);
    transparentBase_ = opaque_.size();
    for (const Draw& d : transparent_) write(d);
    instanceBuffer_.Upload(instances_.data(), instances_.size() * sizeof(float));
}

void SceneRenderer::SetLighting(const Engine& engine) {
    Vec3 travel = engine.renderSettings.lightDirection;
    Color light = engine.renderSettings.lightColor;
    if (const Light* l = engine.world.First<Light>(); l && l->enabled) {
        travel = l->transform().Forward();
        light = Color(l->color.r * l->intensity, l->color.g * l->intensity, l->color.b * l->intensity);
    }
    toLight_ = glm::dot(travel, travel) > 1e-12f ? -glm::normalize(travel) : Vec3(0, 1, 0);
    lightColor_ = Vec3(light.r, light.g, light.b);
    const Color& a = engine.renderSettings.ambient;
    ambient_ = Vec3(a.r, a.g, a.b);
    programsReady_ = 0;
    boundProgram_ = 0;
}

void SceneRenderer::DrawRange(const std::vector<Draw>& list, size_t first, size_t count, size_t firstInstance,
                              RenderContext& ctx) {
    const Draw& d = list[first];
    const gl::MeshProgram& p = ctx.shaders.Mesh(d.program >= 2, (d.program & 1) != 0);
    if (!p.program) return;
    if (p.program.get() != boundProgram_) {
        glUseProgram(p.program.get());
        boundProgram_ = p.program.get();
        if (!(programsReady_ & (1u << d.program))) {   // this camera's light, once per program
            glUniform3f(p.lightDir, toLight_.x, toLight_.y, toLight_.z);
            glUniform3f(p.lightColor, lightColor_.x, lightColor_.y, lightColor_.z);
            glUniform3f(p.ambient, ambient_.x, ambient_.y, ambient_.z);
            glUniform1i(p.texture, 0);
            programsReady_ |= 1u << d.program;
        }
    }
    if (d.texture) glBindTexture(GL_TEXTURE_2D, d.texture);
    glFrontFace(d.mirrored ? GL_CCW : GL_CW);
    glBindVertexArray(d.mesh->vao.get());
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.get());
    PointInstances(firstInstance);
    glDrawElementsInstanced(GL_TRIANGLES, d.mesh->indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
    ctx.stats.drawCalls++;
    ctx.stats.meshInstances += static_cast<int>(count);
}

void SceneRenderer::DrawMeshes(const Engine& engine, const CameraView& view, RenderContext& ctx) {
    Collect(engine, view, ctx);
    if (opaque_.empty() && transparent_.empty()) return;
    WriteInstances(view);
    SetLighting(engine);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    for (size_t i = 0; i < opaque_.size();) {
        size_t j = i + 1;
        const Draw& a = opaque_[i];
        while (j < opaque_.size() && opaque_[j].drawOrder == a.drawOrder && opaque_[j].program == a.program &&
               opaque_[j].texture == a.texture &&
               opaque_[j].mesh == a.mesh && opaque_[j].mirrored == a.mirrored)
            ++j;
        DrawRange(opaque_, i, j - i, i, ctx);
        i = j;
    }
    glBindVertexArray(0);
}

void SceneRenderer::DrawTransparent(RenderContext& ctx) {
    if (transparent_.empty()) return;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_CULL_FACE);
    // Far to near; neighbours of one kind still share a draw.
    for (size_t i = 0; i < transparent_.size();) {
        size_t j = i + 1;
        const Draw& a = transparent_[i];
        while (j < transparent_.size() && transparent_[j].program == a.program && transparent_[j].texture == a.texture &&
               transparent_[j].mesh == a.mesh && transparent_[j].mirrored == a.mirrored)
            ++j;
        DrawRange(transparent_, i, j - i, transparentBase_ + i, ctx);
        i = j;
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glFrontFace(GL_CW);
}

void SceneRenderer::DrawSky(const Engine& engine, const Camera& camera, const CameraView& view, RenderContext& ctx) {
    if (!engine.renderSettings.skybox || !camera.clearToSky) return;
    DrawSkyPass(engine, camera, view, ctx, Vec4(0), false);
}

// The sky again over the play area's sides, opaque at its edges and fading out inwards: the
// ball and the water, cut by the play area, melt into the sky the bars show beside them. A
// camera without the sky clears to its colour, and the bars show that colour.
void SceneRenderer::DrawEdgeFade(const Engine& engine, const Camera& camera, const CameraView& view, RenderContext& ctx, Vec4 fade) {
    fade.w = 1;
    DrawSkyPass(engine, camera, view, ctx, fade, !engine.renderSettings.skybox || !camera.clearToSky);
}

void SceneRenderer::DrawSkyPass(const Engine& engine, const Camera& camera, const CameraView& view, RenderContext& ctx, Vec4 fade,
                                bool flat) {
    const Material* sky = engine.renderSettings.skybox.get();
    const GLuint texture = !flat && sky && sky->texture ? ctx.textures.Get(sky->texture, true) : 0;
    const gl::SkyProgram& p = ctx.shaders.Sky(texture != 0);
    if (!p.program) return;
    const Color top = flat ? camera.backgroundColor : sky->skyTop;
    const Color tint = flat ? Color::White() : sky->color;
    Mat4 rotation = view.view;
    rotation[3] = Vec4(0, 0, 0, 1);
    // The sky turns about the vertical by "_Rotation" degrees.
    const Mat4 turn = glm::rotate(Mat4(1), glm::radians(sky ? sky->GetFloat("_Rotation") : 0.f), Vec3(0, 1, 0));
    const Mat4 inverse = glm::inverse(view.projection * rotation * turn);
    glUseProgram(p.program.get());
    glUniformMatrix4fv(p.inverseViewProj, 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform4f(p.top, top.r, top.g, top.b, top.a);
    if (sky) glUniform4f(p.bottom, sky->skyBottom.r, sky->skyBottom.g, sky->skyBottom.b, sky->skyBottom.a);
    glUniform4f(p.tint, tint.r, tint.g, tint.b, tint.a);
    glUniform4f(p.fade, fade.x, fade.y, fade.z, fade.w);
    glUniform1f(p.flat, flat ? 1.f : 0.f);
    if (texture) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glUniform1i(p.texture, 0);
    }
    if (!emptyVao_) emptyVao_ = gl::MakeVertexArray();
    glBindVertexArray(emptyVao_.get());
    const bool overAll = fade.w > 0.5f;
    if (overAll) {
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);   // only where no mesh was drawn: the sky lies on the far plane
        glDisable(GL_BLEND);
    }
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    if (overAll) {
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
    }
    boundProgram_ = 0;
    ctx.stats.drawCalls++;
}

void SceneRenderer::Forget() {
    instanceBuffer_.Forget();
    emptyVao_.Forget();
    boundProgram_ = 0;
}

}  // namespace ts
