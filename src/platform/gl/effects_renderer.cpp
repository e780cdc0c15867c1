// Drawing particles as instanced quads and trails as ribbons.
#include "platform/gl/effects_renderer.h"

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>

namespace ts {
namespace {

// Each frame flattens the particles and trails into two float arrays, uploads them and draws each
// array with one call. Draw runs both collectors first, then sets the depth and blend state that
// both draw steps rely on. The vertex arrays are made the first time there is something to draw,
// while the attribute pointers into the streamed buffers are set again on every draw.
Color LerpColor(const Color& a, const Color& b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

// Seven floats per vertex, position then colour; the reserve in CollectTrails and the stride,
// offset and vertex count in DrawTrails depend on this layout.
void PushVertex(std::vector<float>& out, Vec3 p, const Color& c) {
    out.insert(out.end(), {p.x, p.y, p.z, c.r, c.g, c.b, c.a});
}

}  // namespace

// Room for as much as the systems and trails may ever hold, so that a frame with a few more
// particles than the last never allocates.
void EffectsRenderer::CollectParticles(const Engine& engine) {
    particles_.clear();
    size_t most = 0;
    engine.world.Each<ParticleSystem>([&](const ParticleSystem& ps) {
        // A negative maxParticles counts as 0, as the cast would otherwise turn it into a huge
        // size. Disabled systems are counted too, so switching one on needs no new memory.
        most += std::max(ps.Particles().size(), static_cast<size_t>(std::max(0, ps.maxParticles)));
    });
    particles_.reserve(most * 8);
    engine.world.Each<ParticleSystem>([&](const ParticleSystem& ps) {
        if (!ps.enabled || ps.Particles().empty() || !ps.object().ActiveInHierarchy()) return;
        const Transform& t = ps.transform();
        for (const auto& p : ps.Particles()) {
            // Local positions are brought into world space here, because one draw covers all
            // systems and has no matrix per system. The size is not scaled by the transform.
            const Vec3 at = ps.worldSpace ? p.position : t.TransformPoint(p.position);
            // Age 1 of lifetime 4 gives a quarter of the way to endColor; a lifetime of zero or
            // less goes straight to endColor instead of dividing by it.
            const Color c = LerpColor(ps.startColor, ps.endColor, p.lifetime > 0 ? Clamp01(p.age / p.lifetime) : 1.f);
            particles_.insert(particles_.end(), {at.x, at.y, at.z, p.size, c.r, c.g, c.b, c.a});
        }
    });
}

// Each segment between two points becomes two triangles; the ribbon's side is across the path
// and across the line of sight, so it always shows its face.
void EffectsRenderer::CollectTrails(const Engine& engine, const CameraView& view) {
    ribbon_.clear();
    size_t most = 0;
    engine.world.Each<Trail>([&](const Trail& tr) { most += std::max(tr.Points().size(), tr.Points().capacity()); });
    // Six vertices of seven floats per segment. Counting points instead of segments leaves a
    // little spare: 10 points reserve 420 floats, and their 9 segments use 378.
    ribbon_.reserve(most * 6 * 7);
    engine.world.Each<Trail>([&](const Trail& tr) {
        const auto& pts = tr.Points();
        if (!tr.enabled || pts.size() < 2 || !tr.object().ActiveInHierarchy()) return;
        const float life = tr.time > 0 ? tr.time : 1;
        // Offset from point i to one edge of the ribbon. The direction runs from the previous to
        // the next point, with the point itself standing in at either end, so neighbouring
        // segments meet in the same edge. With widths 0.4 to 0 and an age of half the life, width
        // is 0.2 and the offset is 0.1 long.
        auto side = [&](size_t i) {
            const Vec3 prev = pts[i > 0 ? i - 1 : i].position, next = pts[i + 1 < pts.size() ? i + 1 : i].position;
            Vec3 across = glm::cross(next - prev, view.position - pts[i].position);
            const float len = glm::length(across);
            const float width = Lerp(tr.startWidth, tr.endWidth, Clamp01(pts[i].age / life));
            // Coinciding points, or a path running straight at the camera, give a cross product
            // near zero; the ribbon then narrows to nothing there instead of dividing by it.
            return len > 1e-6f ? across * (0.5f * width / len) : Vec3(0);
        };
        Vec3 sideA = side(0);
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            const Vec3 sideB = side(i + 1);
            const Vec3 a = pts[i].position, b = pts[i + 1].position;
            const Color ca = LerpColor(tr.startColor, tr.endColor, Clamp01(pts[i].age / life));
            const Color cb = LerpColor(tr.startColor, tr.endColor, Clamp01(pts[i + 1].age / life));
            PushVertex(ribbon_, a - sideA, ca);
            PushVertex(ribbon_, a + sideA, ca);
            PushVertex(ribbon_, b + sideB, cb);
            PushVertex(ribbon_, a - sideA, ca);
            PushVertex(ribbon_, b + sideB, cb);
            PushVertex(ribbon_, b - sideB, cb);
            sideA = sideB;
        }
    });
}

void EffectsRenderer::DrawParticles(const CameraView& view, RenderContext& ctx) {
    if (particles_.empty()) return;
    // Attribute 0, the quad corner, advances per vertex; attributes 1 and 2 have divisor 1 and
    // advance once per particle.
    if (!particleVao_) {
        particleVao_ = gl::MakeVertexArray();
        corners_ = gl::MakeBuffer();
        glBindVertexArray(particleVao_.get());
        const float corners[12] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
        glBindBuffer(GL_ARRAY_BUFFER, corners_.get());
        glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribDivisor(1, 1);
        glEnableVertexAttribArray(2);
        glVertexAttribDivisor(2, 1);
    }
    glBindVertexArray(particleVao_.get());
    particleBuffer_.Upload(particles_.data(), particles_.size() * sizeof(float));
    // glVertexAttribPointer records the buffer bound at that moment, so both calls must follow
    // Upload, which leaves the stream buffer bound. Position and size start at byte 0, the colour
    // at byte 16, and a particle takes 32 bytes.
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(4 * sizeof(float)));
    const gl::BillboardProgram& p = ctx.shaders.Billboards();
    if (!p.program) return;
    glUseProgram(p.program.get());
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(view.viewProj));
    glUniform3f(p.right, view.right.x, view.right.y, view.right.z);
    glUniform3f(p.up, view.up.x, view.up.y, view.up.z);
    const auto count = static_cast<GLsizei>(particles_.size() / 8);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, count);
    glBindVertexArray(0);
    ctx.stats.drawCalls++;
    ctx.stats.particles += count;
}

void EffectsRenderer::DrawTrails(const CameraView& view, RenderContext& ctx) {
    if (ribbon_.empty()) return;
    if (!ribbonVao_) {
        ribbonVao_ = gl::MakeVertexArray();
        glBindVertexArray(ribbonVao_.get());
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
    }
    glBindVertexArray(ribbonVao_.get());
    ribbonBuffer_.Upload(ribbon_.data(), ribbon_.size() * sizeof(float));
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    const gl::ColorProgram& p = ctx.shaders.Colored();
    if (!p.program) return;
    glUseProgram(p.program.get());
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(view.viewProj));
    const auto vertices = static_cast<GLsizei>(ribbon_.size() / 7);
    glDrawArrays(GL_TRIANGLES, 0, vertices);
    glBindVertexArray(0);
    ctx.stats.drawCalls++;
    ctx.stats.trailSegments += vertices / 6;
}

void EffectsRenderer::Draw(const Engine& engine, const CameraView& view, RenderContext& ctx) {
    CollectParticles(engine);
    CollectTrails(engine, view);
    if (particles_.empty() && ribbon_.empty()) return;
    glEnable(GL_DEPTH_TEST);
    // The depth test lets the scene hide the effects, but with depth writes off they do not cut
    // holes into each other.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: alpha 0.5 over 1 gives 0.5
    // + 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    // Depth writes are off, so the order of the calls decides: particles blend over trails.
    DrawTrails(view, ctx);
    DrawParticles(view, ctx);
    // glClear obeys the depth mask too, so a mask left off would keep a later depth clear from
    // working.
    glDepthMask(GL_TRUE);
}

// The float arrays are left alone, as they are plain memory that each Draw refills. corners_ and
// particleVao_ belong together: DrawParticles makes both under its one test of particleVao_.
void EffectsRenderer::Forget() {
    corners_.Forget();
    particleVao_.Forget();
    ribbonVao_.Forget();
    particleBuffer_.Forget();
    ribbonBuffer_.Forget();
}

}  // namespace ts
