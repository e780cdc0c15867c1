// Moving the water surface's vertices on a sine wave every frame.
#include "gameplay/wave_gen.h"

#include "services/global_game_helper.h"
#include "services/global_helper.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace ts {

Vec3 WaveGen::CameraPosition() {
    const Camera* camera = GlobalGameHelper::MainCamera();
    return camera ? camera->transform().Position() : Vec3(0);
}

void WaveGen::Start() {
    if (auto* r = object().Get<MeshRenderer>()) {
        mesh = r->mesh;
        if (r->material) {
            r->OwnMaterial();   // the scroll is this surface's own, not every user's of the material
            material = r->material;
        }
    }
    lastCameraPosition = CameraPosition();
}

void WaveGen::Update() {
    const Vec3 cameraPosition = CameraPosition();
    if (waveEnabled) {
        if (waveAmplitude != 0) Wave(static_cast<float>(GameTime().Elapsed()));
        if (scrollTexture && material) ScrollTexture(GameTime().Delta(), cameraPosition);
    }
    lastCameraPosition = cameraPosition;
}

// The noise input (x, y) repeats across a grid (a flat sheet has one per column): each distinct
// input is looked up once a frame and shared by the vertices that have it.
void WaveGen::IndexNoiseSources() {
    const size_t n = baseVertices.size();
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    auto key = [this](uint32_t i) { return std::pair(baseVertices[i].x, baseVertices[i].y); };
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return key(a) < key(b); });
    noiseSource_.assign(n, 0);
    for (size_t k = 0; k < n; ++k) {
        const bool same = k > 0 && key(order[k]) == key(order[k - 1]);
        noiseSource_[order[k]] = same ? noiseSource_[order[k - 1]] : order[k];
    }
    noise_.assign(n, 0);
    waved_.resize(n);
    // sin(t * speed + p) = sin(t * speed) cos p + cos(t * speed) sin p: each vertex's phase p is
    // fixed, so a frame needs one sine and cosine instead of one per vertex.
    phaseSin_.resize(n);
    phaseCos_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const Vec3& v = baseVertices[i];
        phaseSin_[i] = std::sin(v.x + v.y + v.z);
        phaseCos_[i] = std::cos(v.x + v.y + v.z);
    }
}

void WaveGen::Wave(float t) {
    if (!mesh) return;
    if (baseVertices.empty()) {
        baseVertices = mesh->vertices;
        IndexNoiseSources();
    }
    const float drift = std::sin(0.1f * t);
    const size_t n = baseVertices.size();
    for (size_t i = 0; i < n; ++i) {
        if (noiseSource_[i] != i) continue;
        const Vec3& v = baseVertices[i];
        noise_[i] = Random::Perlin(v.x + noiseOffset, v.y + drift);
    }
    const float s = std::sin(t * waveSpeed), c = std::cos(t * waveSpeed);
    for (size_t i = 0; i < n; ++i) {
        const Vec3& v = baseVertices[i];
        const float wave = s * phaseCos_[i] + c * phaseSin_[i];
        waved_[i] = {v.x, v.y + wave * waveAmplitude + noise_[noiseSource_[i]] * noiseAmount, v.z};
    }
    mesh->SetVertices(waved_);
    mesh->RecalculateNormals();
}

void WaveGen::ScrollTexture(float dt, Vec3 cameraPosition) {
    Vec2 offset = material->GetTextureOffset(textureProperty);
    if (followCamera) {
        const Vec3 scale = transform().LocalScale();
        const Vec3 moved = cameraPosition - lastCameraPosition;
        auto along = [&](int axis) {
            const int a = std::clamp(axis, 0, 2);
            return scale[a] != 0 ? moved[a] / scale[a] : 0.f;
        };
        offset.y -= along(cameraAxes[1]) * cameraFollowFactor;
        offset.x -= along(cameraAxes[0]) * cameraFollowFactor;
    }
    offset += scrollSpeed * dt;
    if (wrapSize.x != 0) offset.x = GlobalHelper::WrapValue(offset.x, wrapSize.x, 0);
    if (wrapSize.y != 0) offset.y = GlobalHelper::WrapValue(offset.y, wrapSize.y, 0);
    WriteOffset(offset);
}

// Through the material's own maps, so a named property costs no text copy after its first frame.
void WaveGen::WriteOffset(Vec2 offset) {
    if (textureProperty.empty() || textureProperty == "_MainTex") {
        material->textureOffset = offset;
        return;
    }
    auto it = material->textureOffsets.find(textureProperty);
    if (it != material->textureOffsets.end()) it->second = offset;
    else material->SetTextureOffset(textureProperty, offset);
}

}  // namespace ts
