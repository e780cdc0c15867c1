// The play view's look: the cell template, its materials from the palette, and their switch.
#include "content/play_look.h"

#include "content/play_content.h"
#include "gameplay/block_manager.h"
#include "gameplay/play_control.h"
#include "services/view_settings.h"

#include <fmt/format.h>

#include <cmath>

namespace ts {
namespace look {

std::string BallMaterialPath(int world) { return fmt::format("Zorvik/Materials/Ball_{}", world); }
std::string WallMaterialPath(int world) { return fmt::format("Zorvik/Materials/Wall_{}", world); }
Color Rgba(uint32_t rgba) { return Color::Hex(rgba); }

const palette::PlayLook& LookOf(const palette::PlayPalette& colours, int world) {
    return colours.worlds[world >= 0 && world < kWorldLooks ? static_cast<size_t>(world) : 0];
}

}  // namespace look

namespace {

constexpr const char* kTilePath = "Zorvik/Materials/Tile";
constexpr const char* kDotPath = "Zorvik/Materials/Dot";
constexpr const char* kCapPath = "Zorvik/Materials/WallCap";
constexpr const char* kDotMeshPath = "Zorvik/Meshes/Dot";
constexpr const char* kRoundDotPath = "Zorvik/Meshes/DotRound";
constexpr const char* kDiamondDotPath = "Zorvik/Meshes/DotDiamond";

// The pad: a flat hexagon a little narrower than the closest cells are apart (2.1 units in the
// arcade world, 2.95 at level 1), so the ball shows between the pads as seams. Four triangles and
// no sides: 228 of them cover much of the screen, and on a software rasteriser pixels and
// triangles are what a frame costs.
constexpr float kPadRadius = 1.15f;
constexpr float kPadThickness = 0.05f;   // how far it floats over the ground
// The dot is a lens lying on its pad: the cell scale narrows it with the cells, never its height,
// so on the smallest cells it is round.
constexpr float kDotLens = 0.6f;
constexpr float kCapDepth = 0.24f;      // the wall's top band

// In the xy plane facing -z (out of the ball, in a cell), wound as the renderer's front faces.
std::shared_ptr<Mesh> HexPad(float radius) {
    auto m = std::make_shared<Mesh>();
    for (int k = 0; k < 6; ++k) {
        const float a = static_cast<float>(k) * 1.0471976f;
        m->vertices.push_back({radius * std::cos(a), radius * std::sin(a), 0});
        m->normals.push_back({0, 0, -1});
        m->uvs.push_back({0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    m->indices = {0, 2, 1, 0, 3, 2, 0, 4, 3, 0, 5, 4};   // clockwise seen from -z
    m->RecalculateBounds();
    return m;
}

std::shared_ptr<Material> Lit(uint32_t rgba) {
    auto m = std::make_shared<Material>();
    m->color = look::Rgba(rgba);
    return m;
}

struct CellParts {
    std::shared_ptr<Mesh> pad, dot, wall, cap;
    std::shared_ptr<Material> padMaterial, dotMaterial, wallMaterial, capMaterial;
};

// Opaque draws rise through the draw order: the walls and dots first, then the pads they stand
// on, then the ball (play_content), so most hidden pixels fail the depth test before they shade.
constexpr int kPadDrawOrder = 1;

MeshRenderer& AddRenderer(Object& o, const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& material) {
    auto& r = o.Add<MeshRenderer>();
    r.mesh = mesh;
    r.material = material;
    return r;
}

// A cell: local z points into the ball, so its parts stand along -z. The wall part grows along
// its z scale from the ground up; the dot's contact sphere floats at the height the stick's
// contact sphere passes, while what the player sees of it rests on the pad.
Object& BuildCell(World& world, const CellParts& parts, const PlayTuning& t) {
    Object& cell = world.Create("Cell");
    BlockManager& cellBlock = cell.Add<BlockManager>();
    cellBlock.role = BlockManager::kCell;

    Object& pad = world.Create("Pad", &cell);
    pad.transform.SetLocalPosition({0, 0, -kPadThickness});
    AddRenderer(pad, parts.pad, parts.padMaterial).drawOrder = kPadDrawOrder;

    Object& dot = world.Create("Dot", &cell);
    dot.transform.SetLocalPosition({0, 0, -t.dotHeight});
    Collider::AddSphere(dot, t.dotRadius);
    BlockManager& dotBlock = dot.Add<BlockManager>();
    dotBlock.role = BlockManager::kDotPart;
    Object& dotMesh = world.Create("DotMesh", &dot);
    const float dotRest = t.dotHeight - kPadThickness - t.dotRadius * 1.2f * kDotLens;
    dotMesh.transform.SetLocalPosition({0, 0, dotRest});
    dotMesh.transform.SetLocalScale({1, 1, kDotLens});
    AddRenderer(dotMesh, parts.dot, parts.dotMaterial);

    Object& wall = world.Create("Wall", &cell);
    // The cap stands on the box rather than over its top, so no pixel of the wall is drawn twice.
    Object& wallMesh = world.Create("WallMesh", &wall);
    wallMesh.transform.SetLocalPosition({0, 0, -(t.wallHeight - kCapDepth) * 0.5f});
    AddRenderer(wallMesh, parts.wall, parts.wallMaterial);   // first under the wall: the play gives it the world's material
    Object& cap = world.Create("WallCap", &wall);
    cap.transform.SetLocalPosition({0, 0, -t.wallHeight + kCapDepth * 0.5f});
    AddRenderer(cap, parts.cap, parts.capMaterial);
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

void SetShape(Mesh& into, const Mesh& shape) {
    const uint32_t version = into.version;
    into = shape;
    into.version = version + 1;   // the renderer uploads it anew
}

}  // namespace

void RegisterPlayLook(Resources& res, const PlayTuning& t) {
    const palette::PlayPalette& colours = palette::kStandard;
    for (int w = 0; w < look::kWorldLooks; ++w) {
        res.AddMaterial(look::BallMaterialPath(w), Lit(look::LookOf(colours, w).ball));
        res.AddMaterial(look::WallMaterialPath(w), Lit(look::LookOf(colours, w).wall));
    }
    const palette::PlayLook& first = look::LookOf(colours, 0);
    res.AddMaterial(kTilePath, Lit(first.tile));
    res.AddMaterial(kDotPath, Lit(first.dot));
    res.AddMaterial(kCapPath, Lit(first.wallCap));
    const float dotRadius = t.dotRadius * 1.2f;
    res.AddMesh(kRoundDotPath, meshes::Sphere(10, 6, dotRadius));   // 228 of them: few triangles each
    res.AddMesh(kDiamondDotPath, meshes::Sphere(4, 2, dotRadius * 1.25f));
    res.AddMesh(kDotMeshPath, std::make_shared<Mesh>(*res.LoadMesh(kRoundDotPath)));

    auto parts = std::make_shared<CellParts>();
    parts->pad = HexPad(kPadRadius);
    parts->dot = res.LoadMesh(kDotMeshPath);
    parts->wall = meshes::Box({t.wallWidth, t.wallWidth, t.wallHeight - kCapDepth});
    parts->cap = meshes::Box({t.wallWidth, t.wallWidth, kCapDepth});
    parts->padMaterial = res.LoadMaterial(kTilePath);
    parts->dotMaterial = res.LoadMaterial(kDotPath);
    parts->wallMaterial = res.LoadMaterial(look::WallMaterialPath(0));
    parts->capMaterial = res.LoadMaterial(kCapPath);
    res.AddPrefab(look::kCellPath, Prefab{[parts](World& w) -> Object& { return BuildCell(w, *parts, DefaultPlayTuning()); }});
}

void ApplyPlayLook(Resources& res, int world, bool highContrast) {
    const palette::PlayPalette& colours = palette::PlayColours(highContrast);
    for (int w = 0; w < look::kWorldLooks; ++w) {
        if (auto m = res.LoadMaterial(look::BallMaterialPath(w))) m->color = look::Rgba(look::LookOf(colours, w).ball);
        if (auto m = res.LoadMaterial(look::WallMaterialPath(w))) m->color = look::Rgba(look::LookOf(colours, w).wall);
    }
    const palette::PlayLook& here = look::LookOf(colours, world);
    if (auto m = res.LoadMaterial(kTilePath)) m->color = look::Rgba(here.tile);
    if (auto m = res.LoadMaterial(kDotPath)) m->color = look::Rgba(here.dot);
    if (auto m = res.LoadMaterial(kCapPath)) m->color = look::Rgba(here.wallCap);
    const auto shape = res.LoadMesh(colours.shapeCoded ? kDiamondDotPath : kRoundDotPath);
    if (auto dot = res.LoadMesh(kDotMeshPath); dot && shape) SetShape(*dot, *shape);
}

// A map lookup a frame; the colours change only when the world or the setting did.
void PlayLookSwitch::Update() {
    const int world = PlayControl::currentWorld;
    const int highContrast = ViewSettings::HighContrast(Prefs()) ? 1 : 0;
    if (world == world_ && highContrast == highContrast_) return;
    world_ = world;
    highContrast_ = highContrast;
    ApplyPlayLook(E().resources, world, highContrast == 1);
}

}  // namespace ts
