#pragma once
// What a backend draws: cameras, meshes with materials, particles, trails, the sky. The engine
// keeps the data and simulates particles and trails itself, so headless runs see the same state.
#include "platform/engine/math.h"
#include "platform/engine/object.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ts {

// RGBA8 pixels, row 0 at the bottom. `version` changes whenever the pixels do.
struct Texture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;   // RGBA; a texture painted on demand has none until Pixels()
    uint32_t version = 1;
    bool renderTarget = false;   // a camera may draw into it
    // Set: draws `pixels` the first time anything needs them (a renderer's upload), then is
    // dropped, so a run that never draws (headless) never paints. The size is known before.
    std::function<void(Texture&)> paint;
    const std::vector<uint8_t>& Pixels() {
        if (paint) {
            auto p = std::move(paint);
            paint = nullptr;
            p(*this);
        }
        return pixels;
    }
};

struct Sprite {
    std::shared_ptr<Texture> texture;
    Rect region;                 // pixels of the texture
    Vec2 pivot{0.5f, 0.5f};
    std::string name;
};

struct Mesh {
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<uint32_t> indices;     // triangles
    Vec3 boundsCenter{0, 0, 0}, boundsExtents{0, 0, 0};
    uint32_t version = 1;              // bumped by every edit, so a backend re-uploads

    void RecalculateNormals();
    void RecalculateBounds();
    void SetVertices(const std::vector<Vec3>& v) { vertices = v; ++version; }
};

enum class ShaderKind { Lit, Unlit, Sky };

struct Material {
    ShaderKind shader = ShaderKind::Lit;
    Color color = Color::White();
    std::shared_ptr<Texture> texture;
    Vec2 textureOffset{0, 0}, textureScale{1, 1};
    std::map<std::string, float, std::less<>> floats;          // e.g. "_Rotation" of the sky
    std::map<std::string, Vec2, std::less<>> textureOffsets;   // per texture property, e.g. "_MainTex"
    Color skyTop{0.2f, 0.3f, 0.6f, 1}, skyBottom{0.8f, 0.7f, 0.9f, 1};   // the sky's gradient
    bool transparent = false;

    float GetFloat(std::string_view name, float fallback = 0) const;
    void SetFloat(std::string_view name, float v) { floats[std::string(name)] = v; }
    Vec2 GetTextureOffset(std::string_view name) const;
    void SetTextureOffset(std::string_view name, Vec2 v);
};

class Camera : public Component {
public:
    Camera() { receivesUpdate_ = false; }
    bool orthographic = false;
    float fieldOfView = 60;            // vertical, degrees
    float orthographicSize = 5;
    float nearClip = 0.3f, farClip = 1000;
    bool clearToSky = true;            // else clear to backgroundColor
    Color backgroundColor{0.1f, 0.1f, 0.15f, 1};
    int depth = 0;                     // higher draws later
    std::shared_ptr<Texture> targetTexture;   // none: the screen
    bool isMain = true;

    Mat4 View() const;
    Mat4 Projection(float aspect) const;
};

class Light : public Component {
public:
    Light() { receivesUpdate_ = false; }
    Color color = Color::White();
    float intensity = 1;               // a directional light along the object's forward axis
};

class MeshRenderer : public Component {
public:
    MeshRenderer() { receivesUpdate_ = false; }
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
    bool visible = true;
    // Opaque meshes draw in rising order. A large backdrop that much else covers (the ball under
    // its cells) draws late, so the depth test drops its covered pixels before they are shaded.
    int drawOrder = 0;
    // A closed, nearly round solid (the ball): meshes wholly hidden behind the sphere inside its
    // vertices are not drawn. Only worth it for a large one that hides much.
    bool occludes = false;
    // A material of this renderer alone (copied from the shared one on first use).
    Material& OwnMaterial();
};

// Particles simulated by the engine; the backend draws camera-facing quads.
class ParticleSystem : public Component {
public:
    ParticleSystem();
    struct Particle { Vec3 position, velocity; float age, lifetime, size; };

    float startSpeed = 2, startLifetime = 1, startSize = 0.3f, endSize = 0;
    Color startColor = Color::White(), endColor = Color::White().WithAlpha(0);
    float emissionRate = 20;           // per second while playing
    int burst = 0;                     // emitted at once on Play
    float shapeRadius = 0.2f;          // spawn sphere
    float gravity = 0;
    bool loop = true, playOnAwake = true, worldSpace = true;
    float duration = 1;                // of one cycle when not looping
    int maxParticles = 200;

    void Play();
    void Stop();                       // emission ends; live particles fade out
    bool IsPlaying() const { return playing_; }
    const std::vector<Particle>& Particles() const { return particles_; }
    size_t AliveCount() const { return particles_.size(); }

    void Awake() override;
    void Update() override;

private:
    void Emit(int n);
    std::vector<Particle> particles_;
    bool playing_ = false;
    float emitCarry_ = 0, playTime_ = 0;
    uint32_t rng_ = 12345;
};

// A ribbon behind a moving object, kept as timed points.
class Trail : public Component {
public:
    Trail() { points_.reserve(64); }
    float time = 0.5f, startWidth = 0.3f, endWidth = 0;
    Color startColor = Color::White(), endColor = Color::White().WithAlpha(0);
    float minVertexDistance = 0.05f;
    struct Point { Vec3 position; float age; };
    const std::vector<Point>& Points() const { return points_; }
    void Clear() { points_.clear(); }
    void Update() override;

private:
    std::vector<Point> points_;
};

// States with a pose function of time; triggers lead from any state to a named one.
struct AnimatorController {
    struct State {
        std::string name;
        float length = 1;
        bool loop = true;
        std::function<void(Object&, float time, float weight)> pose;   // may be empty
        std::string next;                                                // when a non-looping state ends
    };
    std::vector<State> states;
    std::map<std::string, std::string, std::less<>> triggers;           // trigger name -> state name
    const State* Find(std::string_view name) const;
};

class Animator : public Component {
public:
    std::shared_ptr<const AnimatorController> controller;
    bool applyRootMotion = false;
    float speed = 1;

    void Play(std::string_view state);                          // at once, from the start
    void CrossFade(std::string_view state, float seconds);      // blend from the current state
    void SetTrigger(std::string_view name);
    void SetFloat(std::string_view name, float value) { floats_[std::string(name)] = value; }
    float GetFloat(std::string_view name) const;
    const std::string& CurrentState() const { return current_; }
    float StateTime() const { return time_; }
    void Start() override;
    void Update() override;

private:
    std::string current_, previous_;
    float time_ = 0, previousTime_ = 0, fade_ = 0, fadeLength_ = 0;
    std::map<std::string, float, std::less<>> floats_;
};

// Scene-wide render settings: the sky, ambient light.
struct RenderSettings {
    std::shared_ptr<Material> skybox;
    Color ambient{0.45f, 0.45f, 0.5f, 1};
    Vec3 lightDirection{-0.3f, -1.f, 0.4f};   // used when the scene has no Light
    Color lightColor = Color::White();
};

// Procedural meshes for content, with normals, uvs and bounds. Centred on the origin (the quad lies
// in the xy plane facing -z). Front faces wind clockwise on screen, the side RecalculateNormals
// points to (cross(b - a, c - a)); the window backend culls the other side.
namespace meshes {
std::shared_ptr<Mesh> Sphere(int segments = 24, int rings = 16, float radius = 0.5f);
std::shared_ptr<Mesh> Box(Vec3 size = {1, 1, 1});
std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2, int segments = 16);
std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2, int segments = 20);
std::shared_ptr<Mesh> Quad(Vec2 size = {1, 1});
std::shared_ptr<Mesh> Cone(float radius = 0.5f, float height = 1, int segments = 16);
}  // namespace meshes

}  // namespace ts
