// Building the scenes' decorations: the moving water and the stars kept across loads.
#include "content/decorations.h"

#include "build_settings/palette.h"

#include "gameplay/bg_star_manager.h"
#include "gameplay/wave_gen.h"
#include "platform/engine/engine.h"

#include <cmath>
#include <cstdint>

namespace ts {
namespace {

// Generates the meshes, the water texture and the objects for the menu scenery in code, with no
// asset files. The Add functions each create one object and return it: the water joins WaterSheet
// and WaterTexture with a WaveGen, and the stars join StarField with a BgStarManager. The star
// shell begins 110 units out, beyond the far corners of the water sheet, which lie under 90 units
// from the origin.
constexpr int kWaterGrid = 64;                 // vertices along each side
constexpr float kWaterSize = 90;               // world units along each side
constexpr float kWaterTiles = 9;               // texture repeats across the sheet
constexpr Vec3 kWaterCentre{0, -7.5f, 30};

// A flat sheet in the xz plane, its front facing up.
std::shared_ptr<Mesh> WaterSheet() {
    auto mesh = std::make_shared<Mesh>();
    // 64 vertices a side span 63 gaps, so the step is 90 / 63, about 1.43, and the last vertex
    // lands exactly on +45.
    const float step = kWaterSize / static_cast<float>(kWaterGrid - 1);
    for (int j = 0; j < kWaterGrid; ++j)
        for (int i = 0; i < kWaterGrid; ++i) {
            const float x = -kWaterSize * 0.5f + step * static_cast<float>(i);
            const float z = -kWaterSize * 0.5f + step * static_cast<float>(j);
            mesh->vertices.push_back({x, 0, z});
            mesh->normals.push_back({0, 1, 0});
            // Dividing by 63 as well makes the last vertex reach uv 9 exactly, a whole number of
            // tiles.
            mesh->uvs.push_back({static_cast<float>(i) / (kWaterGrid - 1) * kWaterTiles,
                                 static_cast<float>(j) / (kWaterGrid - 1) * kWaterTiles});
        }
    for (int j = 0; j + 1 < kWaterGrid; ++j)
        for (int i = 0; i + 1 < kWaterGrid; ++i) {
            const uint32_t a = static_cast<uint32_t>(j * kWaterGrid + i), right = a + 1, far = a + kWaterGrid;
            // Two triangles a cell. Both are wound so that their cross product points to +y, in
            // agreement with the normals; another order would turn the sheet's face down.
            mesh->indices.insert(mesh->indices.end(), {a, far, right, right, far, far + 1});
        }
    mesh->RecalculateBounds();
    return mesh;
}

// Soft light ripples on the sea's teal: a few wobbling bands per tile.
std::shared_ptr<Texture> WaterTexture() {
    auto t = std::make_shared<Texture>();
    t->width = t->height = 64;
    t->pixels.resize(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const float u = static_cast<float>(x) / 64, v = static_cast<float>(y) / 64;
            // Three bands along v, bent by a sine with two cycles along u. Both counts are whole
            // numbers, so opposite edges of the tile meet without a seam.
            const float band = std::sin((v + 0.06f * std::sin(u * 6.2831853f * 2)) * 6.2831853f * 3);
            // The negative half is cut before the power, since an even power would turn each
            // trough into another crest. The power of 6 narrows the crests: a band of 0.5 gives
            // only about 0.016.
            const float crest = std::pow(std::max(0.f, band), 6.f);
            uint8_t* p = &t->pixels[static_cast<size_t>((y * 64 + x) * 4)];
            p[0] = static_cast<uint8_t>(150 + 105 * crest);
            p[1] = static_cast<uint8_t>(205 + 50 * crest);
            p[2] = static_cast<uint8_t>(210 + 45 * crest);
            p[3] = 255;
        }
    return t;
}

// Small octahedra on a far shell, all in one mesh: the whole field is one draw.
std::shared_ptr<Mesh> StarField() {
    auto mesh = std::make_shared<Mesh>();
    uint32_t seed = 0x5EEDu;
    auto next = [&seed] {
        // A fixed seed and this recurrence, wrapping at 32 bits, give the same sky on every run.
        // The top 24 bits divided by 2^24 fit a float exactly and stay below 1.
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int s = 0; s < 160; ++s) {
        // An even z with an even angle spreads the stars evenly over the sphere; two even angles
        // would crowd them at the poles.
        const float z = next() * 2 - 1, phi = next() * 6.2831853f;
        const float ring = std::sqrt(1 - z * z);
        const Vec3 centre = Vec3(ring * std::cos(phi), z, ring * std::sin(phi)) * (110 + 30 * next());
        // The product of two draws leans towards 0, so most stars are near 0.35 and few come close
        // to 0.9.
        const float r = 0.35f + 0.55f * next() * next();
        const Vec3 axis[6] = {{r, 0, 0}, {-r, 0, 0}, {0, r, 0}, {0, -r, 0}, {0, 0, r}, {0, 0, -r}};
        for (int fx : {0, 1})
            for (int fy : {2, 3})
                for (int fz : {4, 5}) {
                    Vec3 a = centre + axis[fx], b = centre + axis[fy], c = centre + axis[fz];
                    const Vec3 out = axis[fx] + axis[fy] + axis[fz];
                    // Mirroring an axis reverses the winding: +x +y +z already faces outwards,
                    // while -x +y +z faces inwards and has b and c swapped.
                    if (glm::dot(glm::cross(b - a, c - a), out) < 0) std::swap(b, c);
                    for (const Vec3& p : {a, b, c}) {
                        // Corners are not shared between faces, as each face has its own normal:
                        // 24 vertices a star, 3840 in all.
                        mesh->vertices.push_back(p);
                        mesh->normals.push_back(glm::normalize(out));
                        mesh->uvs.push_back({0, 0});
                        mesh->indices.push_back(static_cast<uint32_t>(mesh->vertices.size() - 1));
                    }
                }
    }
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace

Object& AddSelectionWater(World& world) {
    Object& water = world.Create("Water");
    water.transform.SetLocalPosition(kWaterCentre);
    auto& renderer = water.Add<MeshRenderer>();
    renderer.mesh = WaterSheet();
    auto material = std::make_shared<Material>();
    material->color = Color::Hex(palette::kWater);
    material->texture = WaterTexture();
    renderer.material = material;
    auto& wave = water.Add<WaveGen>();
    wave.waveAmplitude = 0.22f;
    wave.waveSpeed = 1.3f;
    wave.noiseAmount = 0.5f;
    wave.noiseOffset = 1;
    wave.scrollTexture = true;
    wave.scrollSpeed = {0.015f, -0.04f};
    wave.wrapSize = {1, 1};
    return water;
}

Object& AddSelectionLight(World& world) {
    Object& light = world.Create("Directional Light");
    light.transform.SetRotation(LookRotation(glm::normalize(Vec3{0.3f, -0.55f, 0.78f}), {0, 1, 0}));
    light.Add<Light>().intensity = 1.15f;
    return light;
}

Object& AddBackgroundStars(World& world) {
    Object& stars = world.Create("BgStars");
    auto& renderer = stars.Add<MeshRenderer>();
    renderer.mesh = StarField();
    auto material = std::make_shared<Material>();
    // Unlit, so the scene's lights do not change the stars' brightness.
    material->shader = ShaderKind::Unlit;
    material->color = Color::Hex(palette::kStarlight);
    renderer.material = material;
    stars.Add<BgStarManager>();
    return stars;
}

}  // namespace ts
