// A camera's 3D pass in instanced batches.
#include "platform/gl/scene_renderer.h"

#include <algorithm>
#include <cstring>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace ts {
namespace {

// Turns the world's mesh renderers into instanced OpenGL draws for one camera, and paints the sky
// around them. DrawMeshes collects and sorts the visible draws, writes the instance data of both
// lists into one buffer and issues the opaque batches. DrawTransparent later reads the tail of
// that buffer through transparentBase_, so it must follow DrawMeshes of the same view. Both go
// through DrawRange, which remembers the bound program and which programs already hold this
// camera's light. The sky passes bind a program of their own and reset that memory, so they may
// run between the two.
constexpr size_t kInstanceFloats = 33;   // model-view-projection 16, normal matrix 9, colour 4, uv offset and scale 4
// 33 floats of 4 bytes make 132 bytes from one instance to the next; WriteInstances and
// PointInstances must agree on this layout.
constexpr GLsizei kInstanceStride = kInstanceFloats * sizeof(float);

// The margin keeps a colour opaque when rounding leaves its alpha just under 1: 0.9995 is still
// opaque, 0.99 is blended.
bool IsTransparent(const Material& m) { return m.transparent || m.color.a < 0.999f; }

// OpenGL ES 3.0 has no base instance for a draw, so a batch starts inside the shared buffer by
// shifting the attribute offsets: instance 10 begins at byte 1320. The mesh's vertex array and the
// instance buffer must both be bound.
void PointInstances(size_t firstInstance) {
    const auto base = static_cast<uintptr_t>(firstInstance) * kInstanceStride;
    auto at = [base](size_t floatOffset) { return reinterpret_cast<const void*>(base + floatOffset * sizeof(float)); };
    for (GLuint c = 0; c < 4; ++c) glVertexAttribPointer(gl::kClip0 + c, 4, GL_FLOAT, GL_FALSE, kInstanceStride, at(c * 4));
    for (GLuint c = 0; c < 3; ++c)
        glVertexAttribPointer(gl::kNormalMatrix0 + c, 3, GL_FLOAT, GL_FALSE, kInstanceStride, at(16 + c * 3));
    glVertexAttribPointer(gl::kInstanceColor, 4, GL_FLOAT, GL_FALSE, kInstanceStride, at(25));
    glVertexAttribPointer(gl::kUvTransform, 4, GL_FLOAT, GL_FALSE, kInstanceStride, at(29));
}

// The longest basis column. For a model that rotates and scales by (2, 1, 3) it is 3, so a
// bounding sphere grown by it still covers the mesh.
float MaxScale(const Mat4& m) {
    return std::sqrt(std::max({glm::dot(Vec3(m[0]), Vec3(m[0])), glm::dot(Vec3(m[1]), Vec3(m[1])), glm::dot(Vec3(m[2]), Vec3(m[2]))}));
}

// The shortest column, 1 for a scale of (2, 1, 3): an occluder must stay within its mesh, so its
// ball takes the smallest scale.
float MinScale(const Mat4& m) {
    return std::sqrt(std::min({glm::dot(Vec3(m[0]), Vec3(m[0])), glm::dot(Vec3(m[1]), Vec3(m[1])), glm::dot(Vec3(m[2]), Vec3(m[2]))}));
}

// The view volume's six planes, normals inward (not of unit length), of a view-projection matrix.
void FrustumPlanes(const Mat4& vp, Vec4 (&planes)[6]) {
    // glm stores columns, so a row is gathered from the same element of all four.
    auto row = [&vp](int i) { return Vec4(vp[0][i], vp[1][i], vp[2][i], vp[3][i]); };
    // A visible point has -w <= x, y, z <= w in clip space. Each inequality is a plane: w + x >= 0
    // is row 3 plus row 0, w - x >= 0 is row 3 minus row 0.
    for (int i = 0; i < 3; ++i) {
        planes[i * 2] = row(3) + row(i);
        planes[i * 2 + 1] = row(3) - row(i);
    }
}

// The normals are not of unit length, so the radius is multiplied by their length instead. A
// sphere near a corner can lie outside the volume and still pass; that costs a draw but drops
// nothing visible.
bool OutsideView(const Vec4 (&planes)[6], Vec3 center, float radius) {
    for (const Vec4& p : planes)
        if (glm::dot(Vec3(p), center) + p.w < -radius * glm::length(Vec3(p))) return true;
    return false;
}

// Wholly hidden by an opaque ball seen from the eye: inside the cone of the sight lines that
// touch the ball, and no nearer than the circle where they touch it (every sight line in the cone
// has entered the ball by then). All in cosines: cos(theta + beta) >= cos(alpha).
bool BehindBall(Vec3 eye, Vec3 ball, float ballRadius, Vec3 center, float radius) {
    const Vec3 toBall = ball - eye;
    const float d2 = glm::dot(toBall, toBall);
    if (d2 <= ballRadius * ballRadius) return false;   // the eye is inside it
    const float d = std::sqrt(d2);
    const Vec3 axis = toBall / d;
    const Vec3 v = center - eye;
    const float l = glm::length(v);
    // The eye is inside the sphere. Leaving here also keeps radius / l below 1, so the root for
    // cosBeta stays real.
    if (l <= radius) return false;
    const float along = glm::dot(v, axis);
    // The touching circle lies d - R * R / d along the axis: a ball of radius 3 at distance 5 puts
    // it at 5 - 9 / 5 = 3.2, and the sphere's near side must be at least that far.
    if (along - radius < d - ballRadius * ballRadius / d) return false;
    // Rounding can lift cosTheta slightly above 1; the max keeps the root from becoming NaN.
    const float cosTheta = along / l, sinTheta = std::sqrt(std::max(0.f, 1 - cosTheta * cosTheta));
    const float sinBeta = radius / l, cosBeta = std::sqrt(1 - sinBeta * sinBeta);
    const float cosAlpha = std::sqrt(1 - ballRadius * ballRadius / d2);
    // The check on along leaves theta and beta each below 90 degrees, so the cosine falls as their
    // sum grows. With the ball of radius 3 at distance 5, cosAlpha is 0.8; a sphere of radius 1
    // straight behind it at distance 10 gives about 0.995 and is hidden.
    return cosTheta * cosBeta - sinTheta * sinBeta >= cosAlpha;
}

}  // namespace

// Fills both lists with what may be seen, in the order it will be drawn. Occlusion is a second
// sweep after the walk, because an occluder may come later in the world than the meshes it hides.
void SceneRenderer::Collect(const Engine& engine, const CameraView& view, RenderContext& ctx) {
    opaque_.clear();
    transparent_.clear();
    occluders_.clear();
    Vec4 planes[6];
    FrustumPlanes(view.viewProj, planes);
    uint32_t order = 0;
    engine.world.Each<MeshRenderer>([&](const MeshRenderer& r) {
        // Counted before any skip, so disabling one renderer does not renumber the rest.
        ++order;
        if (!r.enabled || !r.visible || !r.material || !r.object().ActiveInHierarchy()) return;
        const GpuMesh* mesh = ctx.meshes.Get(r.mesh);
        if (!mesh) return;
        const Material& m = *r.material;
        // A texture name of 0 selects the untextured program below.
        const GLuint texture = m.texture ? ctx.textures.Get(m.texture, true) : 0;
        const Mat4& model = r.object().transform.LocalToWorld();
        const Vec3 center = Vec3(model * Vec4(mesh->center, 1));
        const float radius = mesh->radius * MaxScale(model);
        if (OutsideView(planes, center, radius)) {
            ctx.stats.meshesCulled++;
            return;
        }
        // BehindBall works from a single eye point, so an orthographic view, whose sight lines are
        // parallel, gets no occluders. The first four that qualify are kept in walking order,
        // whatever their size; those outside the view have already returned.
        if (r.occludes && !IsTransparent(m) && !view.orthographic && occluders_.size() < kMaxOccluders)
            occluders_.push_back({center, mesh->innerRadius * MinScale(model), &r});
        Draw d{};
        d.program = (m.shader == ShaderKind::Lit ? 2u : 0u) + (texture ? 1u : 0u);
        // A negative determinant means an odd number of mirrored axes: scale (-1, 1, 1) reverses
        // the triangles' winding, (-1, -1, 1) does not.
        d.mirrored = glm::determinant(glm::mat3(model)) < 0;
        d.texture = texture;
        d.mesh = mesh;
        d.renderer = &r;
        // Column 3 is the model's origin, so depth is taken at the pivot, not at the sphere's
        // centre.
        d.depth = (view.view * model[3]).z;
        d.order = order;
        d.drawOrder = r.drawOrder;
        d.center = center;
        d.radius = radius;
        (IsTransparent(m) ? transparent_ : opaque_).push_back(d);
    });
    if (!occluders_.empty()) {
        // Counting inside the predicate works because remove_if applies it exactly once to each
        // draw.
        auto hidden = [&](const Draw& d) {
            for (const Occluder& o : occluders_)
                if (o.renderer != d.renderer && BehindBall(view.position, o.center, o.radius, d.center, d.radius)) {
                    ctx.stats.meshesCulled++;
                    return true;
                }
            return false;
        };
        opaque_.erase(std::remove_if(opaque_.begin(), opaque_.end(), hidden), opaque_.end());
        transparent_.erase(std::remove_if(transparent_.begin(), transparent_.end(), hidden), transparent_.end());
    }
    // The keys that DrawMeshes compares for a batch come before depth, so equal draws become
    // neighbours and near to far holds only within a batch. drawOrder leads, and therefore also
    // splits batches.
    std::sort(opaque_.begin(), opaque_.end(), [](const Draw& a, const Draw& b) {
        if (a.drawOrder != b.drawOrder) return a.drawOrder < b.drawOrder;
        if (a.program != b.program) return a.program < b.program;
        if (a.texture != b.texture) return a.texture < b.texture;
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        if (a.mirrored != b.mirrored) return a.mirrored < b.mirrored;
        if (a.depth != b.depth) return a.depth > b.depth;   // near first: what it hides fails the depth test unshaded
        return a.order < b.order;
    });
    // Blending depends on order, so depth leads here and drawOrder plays no part; batches form
    // only where neighbours happen to match.
    std::sort(transparent_.begin(), transparent_.end(), [](const Draw& a, const Draw& b) {
        if (a.depth != b.depth) return a.depth < b.depth;   // far first
        return a.order < b.order;
    });
}

// Writes instances in the sorted order of the lists, so a draw's index is also its place in the
// buffer. Neither list may be reordered between this and its draw calls.
void SceneRenderer::WriteInstances(const CameraView& view) {
    instances_.resize((opaque_.size() + transparent_.size()) * kInstanceFloats);
    float* out = instances_.data();
    auto write = [&out, &view](const Draw& d) {
        const Mat4& model = d.renderer->object().transform.LocalToWorld();
        const Material& m = *d.renderer->material;
        const Mat4 clip = view.viewProj * model;
        std::memcpy(out, glm::value_ptr(clip), 16 * sizeof(float));
        // The inverse transpose keeps normals perpendicular to their surface under uneven scale:
        // scale (2, 1, 1) becomes (0.5, 1, 1) for normals.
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
    // If the Light found is disabled, the render settings stand and no second Light is looked for.
    if (const Light* l = engine.world.First<Light>(); l && l->enabled) {
        travel = l->transform().Forward();
        light = Color(l->color.r * l->intensity, l->color.g * l->intensity, l->color.b * l->intensity);
    }
    // Points against the light's travel: (0, -2, 0) becomes (0, 1, 0). A vector of almost no
    // length has no direction to normalize, so straight up stands in.
    toLight_ = glm::dot(travel, travel) > 1e-12f ? -glm::normalize(travel) : Vec3(0, 1, 0);
    lightColor_ = Vec3(light.r, light.g, light.b);
    const Color& a = engine.renderSettings.ambient;
    ambient_ = Vec3(a.r, a.g, a.b);
    // Uniforms stay in a program until they are set again, so these bits must be cleared for each
    // camera or its meshes would keep the previous light.
    programsReady_ = 0;
    // Other passes may have bound their own programs since, so 0 forces the next DrawRange to
    // bind.
    boundProgram_ = 0;
}

// Draws the whole run with the state of its first draw, so the caller must pass neighbours of
// equal program, texture, mesh and mirroring. firstInstance is the run's place in the shared
// buffer, which differs from first for transparent draws.
void SceneRenderer::DrawRange(const std::vector<Draw>& list, size_t first, size_t count, size_t firstInstance,
                              RenderContext& ctx) {
    const Draw& d = list[first];
    const gl::MeshProgram& p = counting_ ? ctx.shaders.Counting() : ctx.shaders.Mesh(d.program >= 2, (d.program & 1) != 0);
    if (!p.program) return;
    if (counting_ && p.program.get() != boundProgram_) {
        glUseProgram(p.program.get());
        boundProgram_ = p.program.get();
    } else if (p.program.get() != boundProgram_) {
        glUseProgram(p.program.get());
        boundProgram_ = p.program.get();
        // After a sky pass the program is bound again, but its bit is still set and the light is
        // not sent twice.
        if (!(programsReady_ & (1u << d.program))) {   // this camera's light, once per program
            glUniform3f(p.lightDir, toLight_.x, toLight_.y, toLight_.z);
            glUniform3f(p.lightColor, lightColor_.x, lightColor_.y, lightColor_.z);
            glUniform3f(p.ambient, ambient_.x, ambient_.y, ambient_.z);
            glUniform1i(p.texture, 0);
            programsReady_ |= 1u << d.program;
        }
    }
    // Goes to the active texture unit, which DrawMeshes sets to 0 to match the sampler uniform.
    if (d.texture) glBindTexture(GL_TEXTURE_2D, d.texture);
    // Clockwise triangles face front; a mirrored model swaps that, or culling would remove its
    // outside and show its inside.
    glFrontFace(d.mirrored ? GL_CCW : GL_CW);
    glBindVertexArray(d.mesh->vao.get());
    // The array buffer binding is not part of the vertex array, so it has to be made before the
    // attribute pointers are set.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.get());
    PointInstances(firstInstance);
    glDrawElementsInstanced(GL_TRIANGLES, d.mesh->indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
    ctx.stats.drawCalls++;
    ctx.stats.meshInstances += static_cast<int>(count);
}

void SceneRenderer::DrawMeshes(const Engine& engine, const CameraView& view, RenderContext& ctx) {
    Collect(engine, view, ctx);
    // Leaves the buffer and the GL state untouched; DrawTransparent then returns at once too.
    if (opaque_.empty() && transparent_.empty()) return;
    WriteInstances(view);
    SetLighting(engine);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // Additive blending sums the fragments, so a pixel shaded three times ends at 3/255 red.
    if (counting_) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
    }
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Keys A, A, B give the ranges 0 to 1 and 2. Opaque instances open the buffer, so i serves as
    // both list index and instance index.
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
    glDisable(GL_BLEND);
}

void SceneRenderer::DrawTransparent(RenderContext& ctx) {
    if (transparent_.empty()) return;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Depth is tested but not written: opaque meshes still hide these, while one transparent
    // surface does not block another.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: 0.5 drawn over 1 gives 0.5
    // + 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (counting_) glBlendFunc(GL_ONE, GL_ONE);
    // DrawSkyPass turns culling off, so it has to be enabled again here.
    glEnable(GL_CULL_FACE);
    // Far to near; neighbours of one kind still share a draw.
    for (size_t i = 0; i < transparent_.size();) {
        size_t j = i + 1;
        const Draw& a = transparent_[i];
        while (j < transparent_.size() && transparent_[j].program == a.program && transparent_[j].texture == a.texture &&
               transparent_[j].mesh == a.mesh && transparent_[j].mirrored == a.mirrored)
            ++j;
        // With 5 opaque draws, the transparent draw at index 2 is instance 7.
        DrawRange(transparent_, i, j - i, transparentBase_ + i, ctx);
        i = j;
    }
    glBindVertexArray(0);
    // The mask also governs glClear, so leaving it off would keep a later depth clear from
    // working.
    glDepthMask(GL_TRUE);
    glFrontFace(GL_CW);
}

void SceneRenderer::DrawSky(const Engine& engine, const Camera& camera, const CameraView& view, RenderContext& ctx) {
    if (!engine.renderSettings.skybox || !camera.clearToSky) return;
    // A fade with w at 0 selects the depth-tested pass behind the meshes.
    DrawSkyPass(engine, camera, view, ctx, Vec4(0), false);
}

// The sky again over the play area's sides, opaque at its edges and fading out inwards: the
// ball and the water, cut by the play area, melt into the sky the bars show beside them. A
// camera without the sky clears to its colour, and the bars show that colour.
void SceneRenderer::DrawEdgeFade(const Engine& engine, const Camera& camera, const CameraView& view, RenderContext& ctx, Vec4 fade) {
    // Overwrites the caller's w: 1 makes DrawSkyPass blend over the meshes.
    fade.w = 1;
    DrawSkyPass(engine, camera, view, ctx, fade, !engine.renderSettings.skybox || !camera.clearToSky);
}

// Shared by the sky and the edge fade. `flat` must be true when there is no skybox, since the
// colours are otherwise read through `sky`.
void SceneRenderer::DrawSkyPass(const Engine& engine, const Camera& camera, const CameraView& view, RenderContext& ctx, Vec4 fade,
                                bool flat) {
    const Material* sky = engine.renderSettings.skybox.get();
    const GLuint texture = !flat && sky && sky->texture ? ctx.textures.Get(sky->texture, true) : 0;
    const gl::SkyProgram& p = ctx.shaders.Sky(texture != 0);
    if (!p.program) return;
    const Color top = flat ? camera.backgroundColor : sky->skyTop;
    const Color tint = flat ? Color::White() : sky->color;
    Mat4 rotation = view.view;
    // Without the translation the sky follows the camera's turning but not its movement, as if
    // infinitely far away.
    rotation[3] = Vec4(0, 0, 0, 1);
    // The sky turns about the vertical by "_Rotation" degrees.
    const Mat4 turn = glm::rotate(Mat4(1), glm::radians(sky ? sky->GetFloat("_Rotation") : 0.f), Vec3(0, 1, 0));
    // Takes points of the screen back to directions in the sky's own, turned frame.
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
        // The fade must cover the meshes already drawn, whatever their depth.
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        // Against a depth buffer cleared to 1, a sky at depth 1 would fail GL_LESS everywhere.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);   // only where no mesh was drawn: the sky lies on the far plane
        glDisable(GL_BLEND);
    }
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDrawArrays(GL_TRIANGLES, 0, gl::kSkyVertices);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    if (overAll) {
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
    }
    // The sky's program is bound now, so DrawRange must not take its remembered one as current.
    boundProgram_ = 0;
    ctx.stats.drawCalls++;
}

// For a lost context, whose names no longer exist. programsReady_ needs no reset, as SetLighting
// clears it before meshes are drawn.
void SceneRenderer::Forget() {
    instanceBuffer_.Forget();
    emptyVao_.Forget();
    boundProgram_ = 0;
}

}  // namespace ts
