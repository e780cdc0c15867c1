#pragma once
// WaveGen: a moving water surface. Every frame its mesh's vertices rise and fall on a sine wave
// with a Perlin term, and its texture scrolls (held still in the world while the camera moves,
// wrapped into its period). After the first frame it allocates nothing.
#include "platform/engine/engine.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace ts {

class WaveGen : public Component {
public:
    // Designer values.
    float waveAmplitude = 0.1f;
    float waveSpeed = 1;
    float noiseAmount = 1;
    float noiseOffset = 1;
    bool waveEnabled = true;
    bool scrollTexture = false;
    Vec2 scrollSpeed{0, 0};              // per second
    std::string textureProperty;         // empty: the main texture
    Vec2 wrapSize{0, 0};                 // 0 on an axis: no wrap
    bool followCamera = true;
    float cameraFollowFactor = 1;
    std::array<int, 2> cameraAxes{0, 2};

    // Working state.
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
    std::vector<Vec3> baseVertices;      // as first read
    Vec3 lastCameraPosition{0, 0, 0};

    void Start() override;
    void Update() override;

    void Wave(float t);                  // one wave step at elapsed time t
    void ScrollTexture(float dt, Vec3 cameraPosition);

private:
    std::vector<Vec3> waved_;            // the new vertex list, reused every frame
    std::vector<uint32_t> noiseSource_;  // per vertex: the first vertex with the same noise input
    std::vector<float> noise_;           // this frame's noise per vertex (filled for the sources)
    std::vector<float> phaseSin_, phaseCos_;   // of each vertex's fixed phase x + y + z
    void IndexNoiseSources();
    void WriteOffset(Vec2 offset);
    static Vec3 CameraPosition();
};

}  // namespace ts
