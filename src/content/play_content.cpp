// Building the main scene's 3D part: the ball of cells, the stick holder, camera, light and sky.
#include "content/play_content.h"

#include "content/global_objects.h"
#include "content/crash_feedback.h"
#include "content/play_look.h"
#include "content/play_sky_tint.h"
#include "content/persistent_objects.h"
#include "content/sounds.h"
#include "content/stick_models.h"
#include "gameplay/block_manager.h"
#include "gameplay/main_controller.h"
#include "gameplay/player_controller.h"
#include "gameplay/score_manager.h"
#include "gameplay/sound_manager.h"
#include "platform/engine/engine.h"
#include "services/scene_names.h"

#include <string>

namespace ts {
namespace {

constexpr const char* kCollectEffectPath = "Zorvik/Prefabs/CollectEffect";
constexpr const char* kExplosionPath = "Zorvik/Prefabs/Explosion";
constexpr const char* kTrailPath = "Zorvik/Prefabs/Trail";
constexpr const char* kAvatarPath = "Zorvik/Prefabs/Avatar";
constexpr const char* kSkyPath = "Zorvik/Materials/Sky";

const palette::PlayPalette& Colours() { return palette::kStandard; }

std::shared_ptr<Material> Unlit(uint32_t rgba) {
    auto m = std::make_shared<Material>();
    m->color = Color::Hex(rgba);
    m->shader = ShaderKind::Unlit;
    return m;
}

// The spark's mesh and material, made once: a collect effect is spawned for every dot.
struct SparkLook {
    std::shared_ptr<Mesh> mesh = meshes::Sphere(10, 8, 0.5f);
    std::shared_ptr<Material> material = Unlit(Colours().spark);
};

// The effect flies to the stick's feet, so what shows of it rides a little above, in the holder's
// up (its y): the spark, and the burst, which throws its sparks upward, away from the ground.
constexpr float kSparkLift = 0.6f;

Object& BuildCollectEffect(World& world, const SparkLook& look) {
    Object& fx = world.Create("CollectEffect");
    Object& spark = world.Create("Spark", &fx);   // first: it flies to the stick, then gives way to the burst
    spark.transform.SetLocalPosition({0, kSparkLift, 0});
    spark.transform.SetLocalScale(Vec3(0.5f));
    auto& r = spark.Add<MeshRenderer>();
    r.mesh = look.mesh;
    r.material = look.material;
    Object& burst = world.Create("Burst", &fx);
    burst.transform.SetLocalPosition({0, kSparkLift, 0});
    burst.transform.SetLocalEulerAngles({-90, 0, 0});   // its forward, where sparks lean, is up
    auto& ps = burst.Add<ParticleSystem>();
    ps.playOnAwake = false;
    ps.loop = false;
    ps.burst = 20;
    ps.emissionRate = 0;
    ps.startSpeed = 3.5f;
    ps.startLifetime = 0.55f;
    ps.startSize = 0.5f;
    ps.endSize = 0.1f;
    ps.startColor = Color::Hex(Colours().spark);
    ps.endColor = Color::Hex(Colours().sparkFade);
    ps.maxParticles = 20;
    return fx;
}

// Two bursts: chunks in the wall's colour thrown wide, and the stick's own colour in a tighter,
// brighter puff. CrashFeedback colours them and plays them once the explosion is in place.
ParticleSystem& Burst(Object& o, int count, float speed, float size, float lifetime) {
    auto& ps = o.Add<ParticleSystem>();
    ps.playOnAwake = false;
    ps.loop = false;
    ps.burst = count;
    ps.emissionRate = 0;
    ps.startSpeed = speed;
    ps.startLifetime = lifetime;
    ps.startSize = size;
    ps.endSize = size * 0.3f;
    ps.shapeRadius = 0.4f;
    ps.gravity = 0;        // the engine's gravity is world -y, which is sideways on the ball's face
    ps.maxParticles = count;
    return ps;
}

Object& BuildExplosion(World& world) {
    Object& fx = world.Create("Explosion");
    auto& feedback = fx.Add<CrashFeedback>();
    feedback.wallBits = &Burst(fx, 40, 8, 0.75f, 0.9f);
    feedback.stickBits = &Burst(world.Create("StickBits", &fx), 28, 5, 0.6f, 0.7f);
    return fx;
}

Object& BuildTrail(World& world) {
    Object& o = world.Create("Trail");
    auto& trail = o.Add<Trail>();
    trail.time = 0.35f;
    trail.startWidth = 0.35f;
    trail.startColor = Color::Hex(Colours().trail);
    trail.endColor = Color::Hex(Colours().trailFade);
    return o;
}

// A peer's avatar in two-player play: the match logic puts a copy of the peer's stick model in
// the first child and drops the box collider; "Body" holds the animated rig; a ring marks it.
Object& BuildAvatar(World& world) {
    Object& o = world.Create("Avatar");
    Collider::AddBox(o, {0.6f, 1.2f, 0.6f}, {0, 0.6f, 0});
    world.Create("Model", &o);
    Object& body = world.Create("Body", &o);
    world.Create("Rig", &body).Add<Animator>();
    Object& ring = world.Create("Ring", &o);
    ring.transform.SetLocalPosition({0, 0.02f, 0});
    ring.transform.SetLocalScale({1.2f, 0.04f, 1.2f});
    auto& rr = ring.Add<MeshRenderer>();
    rr.mesh = meshes::Cylinder(0.5f, 1, 20);
    rr.material = Unlit(Colours().avatarRing);
    return o;
}

void RegisterSky(Resources& res) {
    auto sky = std::make_shared<Material>();
    sky->shader = ShaderKind::Sky;
    sky->SetFloat("_Rotation", 0);
    res.AddMaterial(kSkyPath, sky);
}

void RegisterTemplates(Resources& res) {
    RegisterPlayLook(res, DefaultPlayTuning());
    auto spark = std::make_shared<SparkLook>();
    res.AddPrefab(kCollectEffectPath, Prefab{[spark](World& w) -> Object& { return BuildCollectEffect(w, *spark); }});
    res.AddPrefab(kExplosionPath, Prefab{BuildExplosion});
    res.AddPrefab(kTrailPath, Prefab{BuildTrail});
    res.AddPrefab(kAvatarPath, Prefab{BuildAvatar});
}

// ---- The scene ---------------------------------------------------------------------------------

void BuildBall(World& world, PlayerController& play, const PlayTuning& t) {
    Object& ball = world.Create("WorldBall");
    auto& r = ball.Add<MeshRenderer>();
    r.mesh = meshes::Sphere(48, 32, t.ballRadius);
    r.material = E().resources.LoadMaterial(look::BallMaterialPath(0));
    r.drawOrder = 2;   // after the cells and their pads (1), which hide much of it
    r.occludes = true;   // the cells on its far side are not drawn
    play.worldBall = &ball;
    play.cellContainer = &world.Create("CellContainer");
    for (int w = 0; w < look::kWorldLooks; ++w) {
        play.ballMaterials.push_back(E().resources.LoadMaterial(look::BallMaterialPath(w)));
        play.wallMaterials.push_back(E().resources.LoadMaterial(look::WallMaterialPath(w)));
    }
}

// The stick stands on the front of the ball (toward -z), where both spin axes move the surface:
// the x spin carries the cells toward the camera, the y spin (the one a tap reverses) sideways.
// The holder's y is the ground's normal and its z the running direction (world -y). It sits half
// the stick's offset behind, so the stick itself stands on the idle spin's axis.
void BuildStickHolder(World& world, PlayerController& play, const PlayTuning& t) {
    Object& holder = world.Create("StickHolder");
    holder.transform.SetPosition({0, play.stickOffset.z, -t.ballRadius});
    holder.transform.SetRotation(LookRotation({0, -1, 0}, {0, 0, -1}));
    play.stickHolder = &holder;
}

void BuildCameraRig(World& world, PlayerController& play, const PlayTuning& t) {
    Object& rig = world.Create("Follower");
    const Vec3 stickAt = play.stickHolder->transform.TransformPoint(play.stickOffset);
    rig.transform.SetPosition(stickAt + t.followerOffset);
    Object& camObject = world.Create("Main Camera", &rig);
    auto& cam = camObject.Add<Camera>();
    cam.fieldOfView = t.cameraFov;
    cam.nearClip = 0.3f;
    cam.farClip = 200;
    camObject.transform.LookAt(t.cameraLookAhead, {0, 0, -1});
    play.follower = &rig;
    play.followerOffset = t.followerOffset;
    play.sceneCamera = &cam;
    // The background image the panels tint: kept off every canvas, the sky shows its colour.
    Object& background = world.Create("Background");
    background.Add<RectTransform>();
    Image& image = background.Add<Image>();
    image.raycastTarget = false;
    play.backgroundImage = &image;
    auto& tint = camObject.Add<PlaySkyTint>();
    tint.background = &image;
    tint.camera = &cam;

    // From over the camera's left shoulder and above: a wall's top takes the most light, the side
    // facing the camera less and the others only the ambient, so every wall reads as a box. At
    // this intensity no face is lit past white, where the faces would merge into one flat shape.
    Object& light = world.Create("Directional Light");
    light.transform.SetRotation(LookRotation(glm::normalize(Vec3{0.5f, -0.35f, 0.8f}), {0, 0, -1}));
    light.Add<Light>().intensity = 0.7f;
}

void SetDesignerValues(PlayerController& play, const PlayTuning& t) {
    play.spinVectors = t.spinVectors;
    play.baseMaxSpinSpeed = play.maxSpinSpeed = t.baseMaxSpinSpeed;
    play.spinAcceleration = t.spinAcceleration;
    play.skyboxSpinRate = t.skyboxSpinRate;
    const Resources& res = E().resources;
    play.cellTemplate = res.LoadPrefab(look::kCellPath);
    play.collectEffectTemplate = res.LoadPrefab(kCollectEffectPath);
    play.explosionTemplate = res.LoadPrefab(kExplosionPath);
    play.trailTemplate = res.LoadPrefab(kTrailPath);
    play.avatarTemplate = res.LoadPrefab(kAvatarPath);
}

}  // namespace

const PlayTuning& DefaultPlayTuning() {
    static const PlayTuning tuning;
    return tuning;
}

void RegisterPlayContent(Engine& engine) {
    Resources& res = engine.resources;
    RegisterSky(res);
    RegisterTemplates(res);
    RegisterStickModels(res);
    RegisterSounds(res);
}

Object& BuildPlayWorld(World& world) {
    const PlayTuning& t = DefaultPlayTuning();
    E().renderSettings.skybox = E().resources.LoadMaterial(kSkyPath);
    Object& controllers = world.Create("PlayerController");
    controllers.Add<PlayLookSwitch>();
    MainController& main = world.Create("MainController").Add<MainController>();
    PlayerController& play = controllers.Add<PlayerController>();
    play.screen = &main;
    main.play = &play;
    BuildBall(world, play, t);
    BuildStickHolder(world, play, t);
    BuildCameraRig(world, play, t);
    BuildCrashFlash(world);
    SetDesignerValues(play, t);
    return controllers;
}

void RegisterPlayScene(Engine& engine) {
    RegisterPlayContent(engine);
    engine.scenes.Register(std::string(scene_names::kMain), [](World& world) {
        AddPersistentObjects(world);
        BuildPlayWorld(world);   // no menus: tests and the bot start attempts themselves
    });
}

}  // namespace ts
