/*
 * Builds the player characters from primitive meshes according to a table of looks, and registers
 * a prefab for each. Registration creates one shared set of meshes, basic materials and
 * animations, and the prefab functions keep it alive and build a stick when called. A stick is a
 * root with the block, the contact sphere and the animator, and a "Model" child with the visible
 * pieces. Pieces go bottom up: the body gives its top, the head turns that into a face centre and
 * radius, and the face and hat are placed from those. The animation states move only the "Model"
 * child.
 */
#include "content/stick_models.h"

#include "gameplay/block_manager.h"
#include "platform/engine/engine.h"
#include "services/resource_paths.h"

#include <fmt/format.h>

#include <array>
#include <cmath>

namespace ts {
namespace {

enum class Body { Capsule, Cylinder, Box, Ball, Cone };
enum class Head { Ball, Box, None };
enum class Hat { None, Cone, TopHat, Cap, Horns, Antenna, Halo, Crown, Ears };
enum class Eyes { Dots, Wide, Visor, Sleepy };

// One row of kLooks, where the row's position is the stick's id, so inserting or reordering rows
// changes which character an id shows. The array's size is fixed by kStickModelCount: a surplus
// row fails to compile, but a missing one is silently filled with zeros, giving a black capsule of
// height 0. A colour of 0 stands beside Head::None and Hat::None, where no piece uses it.
struct StickLook {
    Body body;
    uint32_t bodyColor;
    Head head;
    uint32_t headColor;
    Hat hat;
    uint32_t hatColor;
    Eyes eyes;
    bool particles;
    bool trail;
    // In the model's own units, before kModelScale: the tallest row, 1.2, stands 1.5 high in the
    // stick's space. Head and hat sizes don't follow it, so a short body gets a relatively large
    // head.
    float height;          // body height
};

// Colours are 0xRRGGBB.
constexpr std::array<StickLook, kStickModelCount> kLooks{{
    {Body::Capsule, 0xF4F4F4, Head::Ball, 0xFFD9B3, Hat::None, 0, Eyes::Dots, false, false, 1.0f},        // 0 plain
    {Body::Capsule, 0xE53935, Head::Ball, 0xFFD9B3, Hat::Cap, 0x1E88E5, Eyes::Dots, false, false, 1.0f},   // 1 cap
    {Body::Cylinder, 0x43A047, Head::Ball, 0xFFE0BD, Hat::Cone, 0xFDD835, Eyes::Wide, false, false, 0.9f}, // 2 party
    {Body::Box, 0x5E35B1, Head::Box, 0xB39DDB, Hat::Antenna, 0xFF7043, Eyes::Visor, false, false, 1.0f},   // 3 robot
    {Body::Ball, 0xFB8C00, Head::None, 0, Hat::Ears, 0xFB8C00, Eyes::Wide, false, false, 1.1f},            // 4 fox ball
    {Body::Cone, 0x3949AB, Head::Ball, 0xFFD9B3, Hat::Cone, 0x3949AB, Eyes::Sleepy, true, false, 1.1f},    // 5 wizard
    {Body::Capsule, 0x212121, Head::Ball, 0xF5F5F5, Hat::TopHat, 0x212121, Eyes::Dots, false, true, 1.0f}, // 6 gentleman
    {Body::Cylinder, 0xFFEB3B, Head::Ball, 0xFFEB3B, Hat::Halo, 0xFFF59D, Eyes::Dots, false, true, 0.9f},  // 7 angel
    {Body::Capsule, 0xC62828, Head::Ball, 0xE57373, Hat::Horns, 0x424242, Eyes::Wide, true, false, 1.0f},  // 8 imp
    {Body::Box, 0x00897B, Head::Box, 0x80CBC4, Hat::Cap, 0xF4511E, Eyes::Dots, false, false, 0.8f},        // 9 block
    {Body::Ball, 0xF06292, Head::Ball, 0xF8BBD0, Hat::Crown, 0xFFD54F, Eyes::Wide, false, true, 0.9f},     // 10 princess
    {Body::Cylinder, 0x6D4C41, Head::Ball, 0xD7CCC8, Hat::Ears, 0x6D4C41, Eyes::Dots, false, false, 1.0f}, // 11 bear
    {Body::Cone, 0x1B5E20, Head::Ball, 0xA5D6A7, Hat::Cone, 0x2E7D32, Eyes::Sleepy, false, false, 1.2f},   // 12 tree
    {Body::Capsule, 0x0288D1, Head::Ball, 0x81D4FA, Hat::Antenna, 0xE1F5FE, Eyes::Visor, false, true, 1.0f}, // 13 astronaut
    {Body::Box, 0xFFB300, Head::Box, 0xFFE082, Hat::None, 0, Eyes::Wide, false, false, 1.1f},              // 14 toast
    {Body::Capsule, 0x8E24AA, Head::Ball, 0xE1BEE7, Hat::TopHat, 0x4A148C, Eyes::Sleepy, true, false, 1.0f}, // 15 magician
    {Body::Ball, 0x90A4AE, Head::Ball, 0xECEFF1, Hat::Antenna, 0xEF5350, Eyes::Visor, false, false, 0.8f}, // 16 bot ball
    {Body::Cylinder, 0xD84315, Head::Ball, 0xFFCCBC, Hat::Crown, 0xFFCA28, Eyes::Dots, false, true, 1.0f}, // 17 king
    {Body::Capsule, 0x00ACC1, Head::Ball, 0xFFE0BD, Hat::Cap, 0xFFFFFF, Eyes::Wide, false, false, 0.9f},   // 18 sailor
    {Body::Cone, 0xEEEEEE, Head::Ball, 0xFFFFFF, Hat::Cone, 0xFF5722, Eyes::Dots, false, false, 1.0f},     // 19 snowman
    {Body::Box, 0x37474F, Head::Box, 0x546E7A, Hat::Horns, 0xFFCA28, Eyes::Visor, true, false, 1.1f},      // 20 knight
    {Body::Capsule, 0x7CB342, Head::Ball, 0xC5E1A5, Hat::Ears, 0x558B2F, Eyes::Wide, false, false, 1.0f},  // 21 frog
    {Body::Ball, 0xFDD835, Head::None, 0, Hat::Halo, 0xFFFFFF, Eyes::Dots, false, true, 1.0f},             // 22 sun
    {Body::Cylinder, 0x5D4037, Head::Ball, 0xFFCC80, Hat::TopHat, 0x795548, Eyes::Sleepy, false, false, 1.0f}, // 23 farmer
    {Body::Capsule, 0xEC407A, Head::Ball, 0xFFD9B3, Hat::Cone, 0xAB47BC, Eyes::Dots, false, false, 0.8f},  // 24 jester
    {Body::Box, 0xB71C1C, Head::Box, 0xEF9A9A, Hat::Antenna, 0xFFEB3B, Eyes::Wide, false, true, 0.9f},     // 25 racer
    {Body::Cone, 0x283593, Head::Ball, 0x9FA8DA, Hat::Halo, 0x80DEEA, Eyes::Visor, true, false, 1.1f},     // 26 ghost
    {Body::Capsule, 0x4E342E, Head::Ball, 0xA1887F, Hat::Horns, 0xEFEBE9, Eyes::Dots, false, false, 1.1f}, // 27 ram
    {Body::Ball, 0x26A69A, Head::Ball, 0xB2DFDB, Hat::Cap, 0x004D40, Eyes::Sleepy, false, false, 0.9f},    // 28 pebble
    {Body::Cylinder, 0xF9A825, Head::Box, 0xFFF176, Hat::Crown, 0xE65100, Eyes::Visor, false, false, 1.0f}, // 29 lamp
    {Body::Capsule, 0x1565C0, Head::Ball, 0xBBDEFB, Hat::Ears, 0x0D47A1, Eyes::Wide, false, true, 1.0f},   // 30 rabbit
    {Body::Box, 0x424242, Head::Box, 0x9E9E9E, Hat::TopHat, 0xD32F2F, Eyes::Dots, false, false, 1.0f},     // 31 crate
    {Body::Cone, 0xAD1457, Head::Ball, 0xF48FB1, Hat::Crown, 0xFFEE58, Eyes::Wide, false, false, 1.0f},    // 32 queen
    {Body::Ball, 0x000000, Head::Ball, 0x263238, Hat::Antenna, 0x76FF03, Eyes::Visor, true, true, 1.0f},   // 33 shadow
}};

constexpr float kModelScale = 1.25f;   // drawn a little larger than its contact sphere suggests: it reads from the camera

// Color::Hex takes the alpha in the lowest byte, so the colour moves up one byte and becomes
// opaque: 0xE53935 turns into 0xE53935FF.
Color Rgb(uint32_t rgb) { return Color::Hex((rgb << 8) | 0xFF); }

// Black and white are single materials used by every stick built from this set, so changing one at
// run time recolours the eyes of them all. Make caches nothing: each call gives a new material,
// which keeps body, head and hat colours separate for each stick.
struct Parts {   // shared meshes and the materials by colour
    std::shared_ptr<Mesh> capsule = meshes::Capsule(0.32f, 1.0f, 16);
    // The meshes are one unit high and centred on their origin, so a piece's y scale is its height
    // and it must be raised by half of that to stand on its base.
    std::shared_ptr<Mesh> cylinder = meshes::Cylinder(0.3f, 1.0f, 16);
    std::shared_ptr<Mesh> box = meshes::Box({0.6f, 1.0f, 0.45f});
    // Radius 0.5 makes the diameter 1, so the scale given to a ball is directly its diameter.
    std::shared_ptr<Mesh> ball = meshes::Sphere(20, 14, 0.5f);
    std::shared_ptr<Mesh> cone = meshes::Cone(0.4f, 1.0f, 16);
    std::shared_ptr<Mesh> cube = meshes::Box({1, 1, 1});
    std::shared_ptr<Mesh> disc = meshes::Cylinder(0.5f, 1.0f, 20);
    std::shared_ptr<Material> black = Make(0x111111), white = Make(0xFFFFFF);
    std::shared_ptr<const AnimatorController> animations;
    static std::shared_ptr<Material> Make(uint32_t rgb) {
        auto m = std::make_shared<Material>();
        m->color = Rgb(rgb);
        return m;
    }
};

// Position, scale and angles are local to the parent; under "Model" they are therefore enlarged by
// kModelScale too. Pieces handed the same material pointer share it, as a hat's brim and crown do.
Object& Piece(World& world, Object& parent, const char* name, const std::shared_ptr<Mesh>& mesh,
              std::shared_ptr<Material> material, Vec3 position, Vec3 scale, Vec3 euler = {0, 0, 0}) {
    Object& o = world.Create(name, &parent);
    o.transform.SetLocalPosition(position);
    o.transform.SetLocalScale(scale);
    o.transform.SetLocalEulerAngles(euler);
    auto& r = o.Add<MeshRenderer>();
    r.mesh = mesh;
    r.material = std::move(material);
    return o;
}

// The body stands on y = 0; returns the height of its top.
float BuildBody(World& w, Object& model, const Parts& p, const StickLook& look) {
    const float h = look.height;
    auto mat = Parts::Make(look.bodyColor);
    switch (look.body) {
        case Body::Capsule: Piece(w, model, "Body", p.capsule, mat, {0, h * 0.5f + 0.02f, 0}, {1, h, 1}); break;
        case Body::Cylinder: Piece(w, model, "Body", p.cylinder, mat, {0, h * 0.5f, 0}, {1, h, 1}); break;
        case Body::Box: Piece(w, model, "Body", p.box, mat, {0, h * 0.5f, 0}, {1, h, 1}); break;
        // Scaled evenly to stay round: the diameter is 0.9 h and the centre lies at half of it, so
        // the ball rests on y = 0.
        case Body::Ball: Piece(w, model, "Body", p.ball, mat, {0, h * 0.45f, 0}, {h * 0.9f, h * 0.9f, h * 0.9f}); break;
        case Body::Cone: Piece(w, model, "Body", p.cone, mat, {0, h * 0.5f, 0}, {1.1f, h, 1.1f}); break;
    }
    // The ball reaches only 0.9 of the height: for h = 1.1 the top is 0.99. Returning h instead
    // would leave a head floating above it.
    return look.body == Body::Ball ? h * 0.9f : h;
}

// A head (or none: the face sits on the body); returns the centre and radius of the face.
std::pair<Vec3, float> BuildHead(World& w, Object& model, const Parts& p, const StickLook& look, float top) {
    // Without a head the ball body serves as one: a top of 0.9 gives a centre at 0.495 and a
    // radius of 0.405, a little less than the body's own 0.45.
    if (look.head == Head::None) return {{0, top * 0.55f, 0}, top * 0.45f};
    const float r = 0.3f;
    // Raised by less than the radius so that the head sinks into the body and no gap shows: with a
    // top of 1.0 the centre is at 1.255 and a ball head begins at 0.955.
    const Vec3 c{0, top + r * 0.85f, 0};
    auto mat = Parts::Make(look.headColor);
    if (look.head == Head::Ball) Piece(w, model, "Head", p.ball, mat, c, Vec3(r * 2));
    else Piece(w, model, "Head", p.cube, mat, c, {r * 1.8f, r * 1.7f, r * 1.7f});
    return {c, r};
}

// The face looks toward +z. Its features are sized and spaced by r, so the same code serves a
// separate head and the larger face on a body.
void BuildFace(World& w, Object& model, const Parts& p, const StickLook& look, Vec3 c, float r) {
    // For r = 0.3 the face plane lies 0.264 ahead of the centre, between the front of a box head
    // at 0.255 and that of a ball head at 0.3.
    const float z = c.z + r * 0.88f, y = c.y + r * 0.15f, dx = r * 0.38f;
    switch (look.eyes) {
        case Eyes::Dots:
            for (float s : {-1.f, 1.f}) Piece(w, model, "Eye", p.ball, p.black, {s * dx, y, z}, Vec3(r * 0.22f));
            break;
        case Eyes::Wide:
            for (float s : {-1.f, 1.f}) {
                Piece(w, model, "EyeWhite", p.ball, p.white, {s * dx, y, z - 0.02f}, Vec3(r * 0.38f));
                // The pupil must come out further than the white or it would vanish inside it: for
                // r = 0.3 their fronts lie at 0.324 and 0.301 ahead of the centre.
                Piece(w, model, "Eye", p.ball, p.black, {s * dx, y, z + r * 0.1f}, Vec3(r * 0.2f));
            }
            break;
        case Eyes::Visor:
            Piece(w, model, "Visor", p.cube, Parts::Make(0x1A237E), {0, y, z - 0.03f}, {r * 1.4f, r * 0.4f, r * 0.2f});
            break;
        case Eyes::Sleepy:
            for (float s : {-1.f, 1.f}) Piece(w, model, "Eye", p.cube, p.black, {s * dx, y, z}, {r * 0.3f, r * 0.06f, r * 0.06f});
            break;
    }
    Piece(w, model, "Mouth", p.cube, Parts::Make(0x8D2E2E), {0, c.y - r * 0.35f, z - 0.03f}, {r * 0.35f, r * 0.07f, r * 0.06f});
}

// Hats are placed from the face's centre and radius, not from the body's height, so they also fit
// sticks without a head. Most sizes are fixed; the cap and the ears scale with r.
void BuildHat(World& w, Object& model, const Parts& p, const StickLook& look, Vec3 c, float r) {
    auto mat = Parts::Make(look.hatColor);
    // Slightly below the crown of the head, so hats overlap it instead of hovering: for a centre
    // at 1.255 and r = 0.3 this is 1.525, while a ball head ends at 1.555.
    const float top = c.y + r * 0.9f;
    switch (look.hat) {
        case Hat::None: break;
        case Hat::Cone: Piece(w, model, "Hat", p.cone, mat, {0, top + 0.2f, 0}, {0.7f, 0.45f, 0.7f}); break;
        case Hat::TopHat:
            Piece(w, model, "Brim", p.disc, mat, {0, top, 0}, {0.75f, 0.03f, 0.75f});
            Piece(w, model, "Hat", p.disc, mat, {0, top + 0.2f, 0}, {0.45f, 0.4f, 0.45f});
            break;
        case Hat::Cap:
            Piece(w, model, "Hat", p.ball, mat, {0, top - 0.05f, 0}, {r * 2.1f, r * 1.1f, r * 2.1f});
            Piece(w, model, "Peak", p.cube, mat, {0, top - 0.08f, r * 0.95f}, {r * 1.2f, 0.04f, r * 0.9f});
            break;
        case Hat::Horns:
            // The sign s mirrors both the position and the tilt, so the two horns lean 25 degrees
            // to opposite sides.
            for (float s : {-1.f, 1.f})
                Piece(w, model, "Horn", p.cone, mat, {s * r * 0.6f, top + 0.05f, 0}, {0.25f, 0.35f, 0.25f}, {0, 0, -s * 25});
            break;
        case Hat::Antenna:
            Piece(w, model, "Stalk", p.cylinder, p.black, {0, top + 0.15f, 0}, {0.1f, 0.3f, 0.1f});
            // The stalk ends at top + 0.3 and the bulb, 0.07 in radius, begins at top + 0.26, so
            // the two join.
            Piece(w, model, "Bulb", p.ball, mat, {0, top + 0.33f, 0}, Vec3(0.14f));
            break;
        case Hat::Halo: Piece(w, model, "Halo", p.disc, mat, {0, top + 0.22f, 0}, {0.6f, 0.02f, 0.6f}); break;
        case Hat::Crown:
            Piece(w, model, "Band", p.disc, mat, {0, top + 0.02f, 0}, {0.5f, 0.12f, 0.5f});
            for (int k = 0; k < 5; ++k) {
                // A fifth of a full turn in radians (72 degrees), which spaces the five points
                // evenly; changing their number means changing this step as well.
                const float a = static_cast<float>(k) * 1.2566f;
                Piece(w, model, "Point", p.cone, mat, {std::cos(a) * 0.2f, top + 0.15f, std::sin(a) * 0.2f}, Vec3(0.12f, 0.18f, 0.12f));
            }
            break;
        case Hat::Ears:
            for (float s : {-1.f, 1.f})
                Piece(w, model, "Ear", p.ball, mat, {s * r * 0.75f, top, 0}, {r * 0.55f, r * 0.8f, r * 0.3f});
            break;
    }
}

// The emitter hangs on the stick, not on "Model", so poses and kModelScale don't affect it. It
// sits behind the body, on the side away from the face.
void AddSparkles(Object& stick, const StickLook& look) {
    Object& o = stick.world().Create("Sparkles", &stick);
    o.transform.SetLocalPosition({0, 0.3f, -0.2f});
    auto& ps = o.Add<ParticleSystem>();
    // A hat colour of 0 counts as no colour and falls back to the body's, so a pure black hat
    // would not give black sparkles.
    ps.startColor = Rgb(look.hatColor ? look.hatColor : look.bodyColor);
    ps.endColor = ps.startColor.WithAlpha(0);
    ps.emissionRate = 18;
    ps.startLifetime = 0.6f;
    ps.startSize = 0.18f;
    // At 18 a second, each living 0.6 seconds, about 11 are alive at once, so the cap of 24 leaves
    // room.
    ps.maxParticles = 24;
}

// The id indexes the table unchecked and must lie in 0 to kStickModelCount - 1, as the
// registration loop guarantees.
Object& BuildStick(World& world, const Parts& parts, int id) {
    const StickLook& look = kLooks[static_cast<size_t>(id)];
    Object& stick = world.Create(fmt::format("Stick_{}", id));
    auto& block = stick.Add<BlockManager>();
    block.role = look.trail ? BlockManager::kTrailStick : BlockManager::kStick;
    // The sphere belongs to the unscaled root, so kModelScale doesn't enlarge it: it spans heights
    // 0.62 to 1.38 whatever the look.
    Collider& contact = Collider::AddSphere(stick, kStickContactRadius, {0, kStickContactHeight, 0});
    contact.detectsContacts = true;
    // Created before the sparkles so that it is the stick's first child, where Pose looks first.
    // The name matters too, since Pose checks it.
    Object& model = world.Create("Model", &stick);
    model.transform.SetLocalScale(Vec3(kModelScale));    const float top = BuildBody(world, model, parts, look);
    const auto [face, radius] = BuildHead(world, model, parts, look, top);
    BuildFace(world, model, parts, look, face, radius);
    BuildHat(world, model, parts, look, face, radius);
    if (look.particles) AddSparkles(stick, look);
    stick.Add<Animator>().controller = parts.animations;
    return stick;
}

// Poses move the "Model" child, so the contact sphere on the stick itself stays put.
void Pose(Object& stick, Vec3 offset, Vec3 euler, float weight) {
    // The first child is the quick case; the search by name covers a stick whose children are in
    // another order. With no such child the pose does nothing.
    Object* model = stick.Child(0);
    if (!model || model->name != "Model") model = stick.FindChild("Model");
    if (!model) return;
    // Both values are set outright, not added to the last frame's, so nothing builds up, and a
    // weight of 0 puts the model back at its rest position and angles.
    model->transform.SetLocalPosition(offset * weight);
    model->transform.SetLocalEulerAngles(euler * weight);
}

// Each motion is a function of the time t within its state. All start and end with the model
// unturned, so a loop or a return to "Idle" shows no jump in angle.
std::shared_ptr<const AnimatorController> MakeStickAnimations() {
    auto c = std::make_shared<AnimatorController>();
    constexpr float kTau = 6.2831853f;
    // One small hop and one full sway per loop: the height peaks at 0.05 at t = 0.4 and is 0 again
    // at 0.8, while the tilt reaches 4 degrees at 0.2 and -4 at 0.6.
    c->states.push_back({"Idle", 0.8f, true, [](Object& o, float t, float w) {
        Pose(o, {0, 0.05f * std::fabs(std::sin(t / 0.8f * kTau * 0.5f)), 0}, {0, 0, 4 * std::sin(t / 0.8f * kTau)}, w);
    }, ""});
    c->states.push_back({"Jump", 0.6f, false, [](Object& o, float t, float w) {
        const float u = t / 0.6f;
        // A parabola that is zero at both ends: halfway, u = 0.5 gives 1.2 * 0.25 * 4 * 0.5 = 0.6,
        // the top of the jump.
        Pose(o, {0, 1.2f * u * (1 - u) * 4 * 0.5f, 0}, {0, 0, 0}, w);
    }, "Idle"});
    c->states.push_back({"Spin", 0.8f, false, [](Object& o, float t, float w) {
        Pose(o, {0, 0.1f, 0}, {0, 360 * (t / 0.8f), 0}, w);
    }, "Idle"});
    c->states.push_back({"Wave", 1.2f, false, [](Object& o, float t, float w) {
        // Two full swings of 15 degrees to each side within the 1.2 seconds; a whole number of
        // swings brings it back upright at the end.
        Pose(o, {0, 0, 0}, {0, 0, 15 * std::sin(t / 1.2f * kTau * 2)}, w);
    }, "Idle"});
    for (const char* s : {"Idle", "Jump", "Spin", "Wave"}) c->triggers[s] = s;
    return c;
}

}  // namespace

// Nothing is built here except the shared parts. Each prefab function holds its own reference to
// them and a copy of its id, so they outlast this call and every stick built later reuses the same
// meshes and animations.
void RegisterStickModels(Resources& resources) {
    auto parts = std::make_shared<Parts>();
    parts->animations = MakeStickAnimations();
    for (int id = 0; id < kStickModelCount; ++id)
        resources.AddPrefab(paths::StickTemplate(id),
                            Prefab{[parts, id](World& world) -> Object& { return BuildStick(world, *parts, id); }});
}

}  // namespace ts
