// The block font's digits and signs, each a small grid of cubes.
#include "content/block_digits.h"

#include "platform/engine/engine.h"
#include "menus/vexa_prefab_font.h"

#include <array>
#include <memory>

namespace ts {
namespace {

// Builds a font out of cubes, at run time, from a table of text drawings. AddBlockDigits makes one
// entry per glyph under an inactive object, and each entry holds a template that calls BuildGlyph
// when it is instantiated. The entries then go to a VexaPrefabFont on a separate object. All the
// cubes share one mesh and one material, and every measure is a multiple of this cell size.
constexpr float kPixel = 0.2f;

struct Glyph {
    char16_t character;
    std::array<const char*, 5> rows;   // top row first; '#' is a block
};

constexpr std::array<Glyph, 14> kGlyphs{{
    {u'0', {"###", "#.#", "#.#", "#.#", "###"}}, {u'1', {".#.", "##.", ".#.", ".#.", "###"}},
    {u'2', {"###", "..#", "###", "#..", "###"}}, {u'3', {"###", "..#", "###", "..#", "###"}},
    {u'4', {"#.#", "#.#", "###", "..#", "..#"}}, {u'5', {"###", "#..", "###", "..#", "###"}},
    {u'6', {"###", "#..", "###", "#.#", "###"}}, {u'7', {"###", "..#", ".#.", ".#.", ".#."}},
    {u'8', {"###", "#.#", "###", "#.#", "###"}}, {u'9', {"###", "#.#", "###", "..#", "###"}},
    {u'-', {"...", "...", "###", "...", "..."}}, {u'/', {"..#", "..#", ".#.", "#..", "#.."}},
    {u'?', {"###", "..#", ".##", "...", ".#."}}, {u' ', {"...", "...", "...", "...", "..."}},
}};

// One character: its cubes, each cell of the grid that is set, the first renderer the main one.
Object& BuildGlyph(World& world, const Glyph& g, const std::shared_ptr<Mesh>& cube, const std::shared_ptr<Material>& material) {
    Object& root = world.Create("Char");
    auto& entry = root.Add<VexaPrefabFontChar>();
    entry.character = g.character;
    // Four cells wide for a drawing of three, 0.8 against 0.6, which leaves one cell of space
    // between neighbours.
    entry.size = {4 * kPixel, 5 * kPixel, kPixel};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c) {
            if (g.rows[static_cast<size_t>(r)][c] != '#') continue;
            Object& block = world.Create("Block", &root);
            // Columns centre on x = 0 and rows stand on y = 0: r = 0 puts a cube's centre at 0.9
            // and r = 4 at 0.1, so the cells fill heights 0 to 1.
            block.transform.SetLocalPosition({(static_cast<float>(c) - 1) * kPixel, (4.5f - static_cast<float>(r)) * kPixel, 0});
            block.transform.SetLocalScale(Vec3(kPixel * 0.9f));
            auto& renderer = block.Add<MeshRenderer>();
            renderer.mesh = cube;
            renderer.material = material;
            // The space has no '#', so its mainRenderer stays unset.
            if (!entry.mainRenderer) entry.mainRenderer = &renderer;
            else entry.extraRenderers.emplace_back(&renderer);
        }
    return root;
}

}  // namespace

VexaPrefabFont& AddBlockDigits(World& world, Object* parent, Color color, float maxWidth) {
    auto cube = meshes::Box({1, 1, 1});
    auto material = std::make_shared<Material>();
    material->color = color;
    // The character set is data, kept apart from the font: the font clears its own children.
    Object& set = world.Create("BlockDigitChars", parent);
    set.SetActive(false);
    std::vector<Ref<VexaPrefabFontChar>> chars;
    for (const Glyph& g : kGlyphs) {
        Object& holder = world.Create("Entry", &set);
        auto& entry = holder.Add<VexaPrefabFontChar>();
        entry.character = g.character;
        entry.size = {4 * kPixel, 5 * kPixel, kPixel};
        // Everything is captured by value, because the template is called after this function has
        // returned; the shared pointers keep the mesh and material alive until then.
        entry.templatePrefab = Prefab{[g, cube, material](World& w) -> Object& { return BuildGlyph(w, g, cube, material); }};
        chars.emplace_back(&entry);
    }
    Object& o = world.Create("BlockDigits", parent);
    auto& font = o.Add<VexaPrefabFont>();
    font.material = material;
    font.maxSize = {maxWidth, 0, 0};
    font.SetChars(std::move(chars));
    return font;
}

}  // namespace ts
