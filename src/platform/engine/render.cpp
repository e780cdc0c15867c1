// The render data a backend draws: cameras, meshes, materials, particles, trails, the sky.
#include "platform/engine/render.h"

#include "platform/engine/engine.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace ts {

// ---- Mesh, Material --------------------------------------------------------------------------

void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vec3(0));
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // A triangle with an index past the end of the vertices is skipped whole and adds nothing
        // to its other corners.
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        // The cross product is left unnormalised, so its length is twice the triangle's area and
        // large triangles weigh more in a shared vertex's sum.
        const Vec3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (auto& n : normals) {
        const float len = glm::length(n);
        // A vertex that no triangle uses, or only triangles without area, has a sum near zero. It
        // gets straight up, as dividing by that length would give NaN or huge values.
        n = len > 1e-12f ? n / len : Vec3(0, 1, 0);
    }
    ++version;
}

// Works from the vertices alone and leaves `version` as it is. SetVertices does not call it, so
// moved vertices keep the old bounds until the caller does.
void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        boundsCenter = boundsExtents = Vec3(0);
        return;
    }
    Vec3 lo = vertices[0], hi = vertices[0];
    for (const auto& v : vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    boundsCenter = (lo + hi) * 0.5f;
    boundsExtents = (hi - lo) * 0.5f;
}

float Material::GetFloat(std::string_view name, float fallback) const {
    auto it = floats.find(name);
    return it == floats.end() ? fallback : it->second;
}

Vec2 Material::GetTextureOffset(std::string_view name) const {
    // The empty name and "_MainTex" both stand for the `textureOffset` field; the map is not
    // consulted for them. SetTextureOffset makes the same split, so the two must change together.
    if (name.empty() || name == "_MainTex") return textureOffset;
    auto it = textureOffsets.find(name);
    return it == textureOffsets.end() ? Vec2(0) : it->second;
}

void Material::SetTextureOffset(std::string_view name, Vec2 v) {
    if (name.empty() || name == "_MainTex") textureOffset = v;
    else textureOffsets[std::string(name)] = v;
}

// A shared material is copied before it is handed out, so edits stay off the other holders. Once
// this renderer is the sole owner, later calls return the same material. The copy still points to
// the same texture.
Material& MeshRenderer::OwnMaterial() {
    if (!material) material = std::make_shared<Material>();
    else if (material.use_count() > 1) material = std::make_shared<Material>(*material);
    return *material;
}

// ---- Camera ----------------------------------------------------------------------------------

Mat4 Camera::View() const {
    // The camera's own +x is the screen's right and its forward (+z) goes into the screen, so the
    // view is the inverse of its unscaled pose with z flipped into the GL convention.
    const Transform& t = transform();
    const Mat4 pose = glm::translate(Mat4(1), t.Position()) * glm::mat4_cast(glm::normalize(t.Rotation()));
    return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(pose);
}

Mat4 Camera::Projection(float aspect) const {
    if (orthographic) {
        // `orthographicSize` is half the visible height: size 5 at aspect 2 shows 10 units high
        // and 20 wide.
        const float h = orthographicSize, w = h * aspect;
        return glm::orthoRH_NO(-w, w, -h, h, nearClip, farClip);
    }
    return glm::perspectiveRH_NO(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

// ---- Particles -------------------------------------------------------------------------------

ParticleSystem::ParticleSystem() = default;

void ParticleSystem::Awake() {
    particles_.reserve(static_cast<size_t>(std::max(1, maxParticles)));
    if (playOnAwake) Play();
}

// Restarts the clock and the emission carry but keeps particles that are still alive, so the burst
// only fills the room they leave under `maxParticles`.
void ParticleSystem::Play() {
    if (particles_.capacity() < static_cast<size_t>(maxParticles)) particles_.reserve(static_cast<size_t>(maxParticles));
    playing_ = true;
    playTime_ = 0;
    emitCarry_ = 0;
    if (burst > 0) Emit(burst);
}

void ParticleSystem::Stop() { playing_ = false; }

void ParticleSystem::Emit(int n) {
    const Vec3 origin = worldSpace ? transform().Position() : Vec3(0);
    const Vec3 forward = worldSpace ? transform().Forward() : Vec3(0, 0, 1);
    // Particles over the cap are dropped, not held back for a later step.
    for (int i = 0; i < n && particles_.size() < static_cast<size_t>(maxParticles); ++i) {
        auto rnd = [this] {   // a private LCG so effects never disturb the game's random sequence
            rng_ = rng_ * 1664525u + 1013904223u;
            // The top 24 bits fit a float exactly: 0 gives -1, 8388608 gives 0, and 1 is never
            // reached.
            return static_cast<float>(rng_ >> 8) / 16777216.f * 2.f - 1.f;
        };
        Vec3 dir(rnd(), rnd(), rnd());
        // A vector this short has no reliable direction to normalise.
        if (glm::dot(dir, dir) < 1e-4f) dir = forward;
        // The forward share outweighs the random one. With forward at +z, the z part before
        // normalising lies between 0.2 and 1.4, so nothing flies backwards.
        dir = glm::normalize(dir * 0.6f + forward * 0.8f);
        particles_.push_back({origin + dir * shapeRadius, dir * startSpeed, 0.f, startLifetime, startSize});
    }
}

void ParticleSystem::Update() {
    const float dt = Engine::Get().time.Delta();
    if (playing_) {
        playTime_ += dt;
        emitCarry_ += emissionRate * dt;
        // Only whole particles are emitted and the fraction is carried over. At 20 per second and
        // steps of 1/60 s, each step adds a third, so one appears about every third step.
        const int n = static_cast<int>(emitCarry_);
        emitCarry_ -= static_cast<float>(n);
        if (n > 0) Emit(n);
        if (!loop && playTime_ >= duration) playing_ = false;
    }
    // A dead particle is overwritten by the last one, and `i` stays put so that the one moved in
    // is still simulated this step. Order is not kept.
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
        // Dead particles have already been taken out, so the age is below the lifetime here and
        // the ratio stays under 1.
        p.size = Lerp(startSize, endSize, p.age / p.lifetime);
        ++i;
    }
}

// ---- Trail -----------------------------------------------------------------------------------

void Trail::Update() {
    const float dt = Engine::Get().time.Delta();
    // Points are stored oldest first, so the expired ones gather at the front.
    for (auto& p : points_) p.age += dt;
    while (!points_.empty() && points_.front().age > time) points_.erase(points_.begin());
    const Vec3 here = transform().Position();
    if (points_.empty() || glm::distance(points_.back().position, here) >= minVertexDistance) {
        // The reserved capacity is the longest a trail gets: the oldest point makes way, and the
        // array never reallocates.
        if (points_.size() == points_.capacity()) points_.erase(points_.begin());
        points_.push_back({here, 0});
    }
}

// ---- Animator --------------------------------------------------------------------------------

const AnimatorController::State* AnimatorController::Find(std::string_view name) const {
    for (const auto& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

void Animator::Start() {
    if (current_.empty() && controller && !controller->states.empty()) current_ = controller->states[0].name;
}

// The name is not checked. With an unknown one, Update poses nothing until another state is set.
void Animator::Play(std::string_view state) {
    current_ = std::string(state);
    time_ = 0;
    fade_ = fadeLength_ = 0;
}

void Animator::CrossFade(std::string_view state, float seconds) {
    if (seconds <= 0) {
        Play(state);
        return;
    }
    // Starting a fade during another drops the older outgoing state at once; only two states are
    // ever blended.
    previous_ = current_;
    previousTime_ = time_;
    current_ = std::string(state);
    time_ = 0;
    fade_ = 0;
    fadeLength_ = seconds;
}

void Animator::SetTrigger(std::string_view name) {
    if (!controller) return;
    auto it = controller->triggers.find(name);
    if (it != controller->triggers.end()) CrossFade(it->second, 0.1f);
}

float Animator::GetFloat(std::string_view name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.f : it->second;
}

void Animator::Update() {
    if (!controller) return;
    // `speed` scales fades as well as states: at speed 2 a fade of 0.1 s takes 0.05 s.
    const float dt = Engine::Get().time.Delta() * speed;
    time_ += dt;
    const auto* state = controller->Find(current_);
    if (!state) return;
    if (!state->loop && time_ >= state->length && !state->next.empty()) {
        CrossFade(state->next, 0.1f);
        // CrossFade changed `current_`, so the state must be looked up again before it is posed.
        state = controller->Find(current_);
        if (!state) return;
    }
    float weight = 1;
    if (fadeLength_ > 0) {
        fade_ += dt;
        weight = Clamp01(fade_ / fadeLength_);
        if (const auto* prev = controller->Find(previous_); prev && prev->pose && weight < 1) {
            previousTime_ += dt;
            // The outgoing pose is applied before the incoming one, with weights adding up to 1:
            // 0.025 s into a fade of 0.1 s they are 0.75 and 0.25.
            prev->pose(object(), prev->loop ? std::fmod(previousTime_, prev->length) : previousTime_, 1 - weight);
        }
        if (weight >= 1) fadeLength_ = 0;
    }
    if (state->pose) {
        // A looping state of length 1 at time 2.25 is posed at 0.25, while a non-looping one holds
        // its end pose.
        const float t = state->loop ? std::fmod(time_, std::max(state->length, 1e-3f)) : std::min(time_, state->length);
        state->pose(object(), t, weight);
    }
}

}  // namespace ts
