// Building the main scene's 3D part: the ball of cells, the stick holder, camera, light and sky.
#include "content/play_content.h"

#include "content/global_objects.h"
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

#include <fmt/format.h>

#include <string>

namespace ts {
namespace {

constexpr int kWorldLooks = 4;                       // worlds 0 .. 3
constexpr const char* kCellPath = "Zorvik/Prefabs/Cell";
constexpr const char* kCollectEffectPath = "Zorvik/Prefabs/CollectEffect";
constexpr const char* kExplosionPath = "Zorvik/Prefabs/Explosion";
constexpr const char* kTrailPath = "Zorvik/Prefabs/Trail";
constexpr const char* kAvatarPath = "Zorvik/Prefabs/Avatar";
constexpr const char* kSkyPath = "Zorvik/Materials/Sky";

std::string BallMaterialPath(int world) { return fmt::format("Zorvik/Materials/Ball_{}", world); }
std::string WallMaterialPath(int world) { return fmt::format("Zorvik/Materials/Wall_{}", world); }

// Ball and wall colours per world: arcade blue-grey, then meadow, desert, ice.
constexpr uint32_t kBallColors[kWorldLooks] = {0x3A4A6BFF, 0x3E7D4AFF, 0xC9A063FF, 0x9CC7DDFF};
constexpr uint32_t kWallColors[kWorldLooks] = {0xFF5A6EFF, 0x8B5A2BFF, 0xB5452EFF, 0x3F6FB5FF};

std::shared_ptr<Material> Lit(uint32_t rgba) {
    auto m = std::make_shared<Material>();
    m->color = Color::Hex(rgba);
    return m;
}

std::shared_ptr<Material> Unlit(uint32_t rgba) {
    auto m = Lit(rgba);
    m->shader = ShaderKind::Unlit;
    return m;
}

struct CellLook {
    std::shared_ptr<Mesh> dot, wall;
    std::shared_ptr<Material> dotMaterial, wallMaterial;
};

// A cell: local z points into the ball, so its parts stand along -z. The wall part grows along
// its z scale from the ground up; the dot floats at the height the stick's contact sphere passes.
Object& BuildCell(World& world, const CellLook& look, const PlayTuning& t) {
    Object& cell = world.Create("Cell");
    BlockManager& cellBlock = cell.Add<BlockManager>();
    cellBlock.role = BlockManager::kCell;

    Object& dot = world.Create("Dot", &cell);
    dot.transform.SetLocalPosition({0, 0, -t.dotHeight});
    auto& dotRenderer = dot.Add<MeshRenderer>();
    dotRenderer.mesh = look.dot;
    dotRenderer.material = look.dotMaterial;
    Collider::AddSphere(dot, t.dotRadius);
    BlockManager& dotBlock = dot.Add<BlockManager>();
    dotBlock.role = BlockManager::kDotPart;

    Object& wall = world.Create("Wall", &cell);
    Object& wallMesh = world.Create("WallMesh", &wall);
    wallMesh.transform.SetLocalPosition({0, 0, -t.wallHeight * 0.5f});
    auto& wallRenderer = wallMesh.Add<MeshRenderer>();
    wallRenderer.mesh = look.wall;
    wallRenderer.material = look.wallMaterial;
    Collider::AddBox(wall, {t.wallWidth, t.wallWidth, t.wallHeight}, {0, 0, -t.wallHeight * 0.5f});
    BlockManager& wallBlock = wall.Add<BlockManager>();
    wallBlock.role = BlockManager::kWallPart;

    for (BlockManager* b : {&cellBlock, &dotBlock, &wallBlock}) {
        b->dotPart = &dot;
        b->wallPart = &wall;
    }
    wall.SetActive(false);
    return cell;
}

// The spark's mesh and material, made once: a collect effect is spawned for every dot.
struct SparkLook {
    std::shared_ptr<Mesh> mesh = meshes::Sphere(10, 8, 0.5f);
    std::shared_ptr<Material> material = Unlit(0xFFF59DFF);
};

Object& BuildCollectEffect(World& world, const SparkLook& look) {
    Object& fx = world.Create("CollectEffect");
    auto& ps = fx.Add<ParticleSystem>();
    ps.playOnAwake = false;
    ps.loop = false;
    ps.burst = 14;
    ps.emissionRate = 0;
    ps.startSpeed = 3;
    ps.startLifetime = 0.45f;
    ps.startSize = 0.2f;
    ps.startColor = Color::Hex(0xFFF176FF);
    ps.endColor = Color::Hex(0xFFB30000);
    ps.maxParticles = 16;
    Object& spark = world.Create("Spark", &fx);   // flies to the stick, then gives way to the burst
    spark.transform.SetLocalScale(Vec3(0.35f));
    auto& r = spark.Add<MeshRenderer>();
    r.mesh = look.mesh;
    r.material = look.material;
    return fx;
}

Object& BuildExplosion(World& world) {
    Object& fx = world.Create("Explosion");
    auto& ps = fx.Add<ParticleSystem>();
    ps.loop = false;
    ps.burst = 48;
    ps.emissionRate = 0;
    ps.startSpeed = 7;
    ps.startLifetime = 0.9f;
    ps.startSize = 0.45f;
    ps.shapeRadius = 0.4f;
    ps.gravity = -6;
    ps.startColor = Color::Hex(0xFF7043FF);
    ps.endColor = Color::Hex(0x42424200);
    ps.maxParticles = 48;
    return fx;
}

Object& BuildTrail(World& world) {
    Object& o = world.Create("Trail");
    auto& trail = o.Add<Trail>();
    trail.time = 0.35f;
    trail.startWidth = 0.35f;
    trail.startColor = Color::Hex(0xFFFFFFC0);
    trail.endColor = Color::Hex(0x80D8FF00);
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
    rr.material = Unlit(0x80D8FFFF);
    return o;
}

void RegisterMaterials(Resources& res) {
    for (int w = 0; w < kWorldLooks; ++w) {
        res.AddMaterial(BallMaterialPath(w), Lit(kBallColors[w]));
        res.AddMaterial(WallMaterialPath(w), Lit(kWallColors[w]));
    }
    auto sky = std::make_shared<Material>();
    sky->shader = ShaderKind::Sky;
    sky->SetFloat("_Rotation", 0);
    res.AddMaterial(kSkyPath, sky);
}

void RegisterTemplates(Resources& res) {
    const PlayTuning& t = DefaultPlayTuning();
    auto look = std::make_shared<CellLook>();
    look->dot = meshes::Sphere(12, 8, t.dotRadius * 0.8f);
    look->wall = meshes::Box({t.wallWidth, t.wallWidth, t.wallHeight});
    look->dotMaterial = Unlit(0xFFF8D6FF);
    look->wallMaterial = res.LoadMaterial(WallMaterialPath(0));
    res.AddPrefab(kCellPath, Prefab{[look](World& w) -> Object& { return BuildCell(w, *look, DefaultPlayTuning()); }});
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
    r.material = E().resources.LoadMaterial(BallMaterialPath(0));
    play.worldBall = &ball;
    play.cellContainer = &world.Create("CellContainer");
    for (int w = 0; w < kWorldLooks; ++w) {
        play.ballMaterials.push_back(E().resources.LoadMaterial(BallMaterialPath(w)));
        play.wallMaterials.push_back(E().resources.LoadMaterial(WallMaterialPath(w)));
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

    Object& light = world.Create("Directional Light");
    light.transform.SetRotation(LookRotation(glm::normalize(Vec3{0.35f, -0.55f, 0.75f}), {0, 0, -1}));
    light.Add<Light>().intensity = 1.1f;
}

void SetDesignerValues(PlayerController& play, const PlayTuning& t) {
    play.spinVectors = t.spinVectors;
    play.baseMaxSpinSpeed = play.maxSpinSpeed = t.baseMaxSpinSpeed;
    play.spinAcceleration = t.spinAcceleration;
    play.skyboxSpinRate = t.skyboxSpinRate;
    const Resources& res = E().resources;
    play.cellTemplate = res.LoadPrefab(kCellPath);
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
    RegisterMaterials(res);
    RegisterTemplates(res);
    RegisterStickModels(res);
    RegisterSounds(res);
}

Object& BuildPlayWorld(World& world) {
    const PlayTuning& t = DefaultPlayTuning();
    E().renderSettings.skybox = E().resources.LoadMaterial(kSkyPath);
    Object& controllers = world.Create("PlayerController");
    MainController& main = world.Create("MainController").Add<MainController>();
    PlayerController& play = controllers.Add<PlayerController>();
    play.screen = &main;
    main.play = &play;
    BuildBall(world, play, t);
    BuildStickHolder(world, play, t);
    BuildCameraRig(world, play, t);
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
