// Writing a text with one ready-made object per character, fitted to its box.
#include "menus/vexa_prefab_font.h"

#include "platform/engine/log.h"

#include <algorithm>

namespace ts {

namespace {

// UTF-8 to UTF-16 code units; a broken sequence reads as U+FFFD.
std::u16string ToUtf16(const std::string& s) {
    std::u16string out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // A byte that can start no sequence, such as a stray continuation byte, keeps this value
        // and a length of 1.
        char32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80) cp = c;
        else if ((c >> 5) == 0x6) cp = c & 0x1F, len = 2;
        else if ((c >> 4) == 0xE) cp = c & 0x0F, len = 3;
        else if ((c >> 3) == 0x1E) cp = c & 0x07, len = 4;
        if (len > 1) {
            // A sequence cut off by the end of the string takes the bytes that are left and
            // becomes one U+FFFD; the loop below is then skipped, so s[i + k] is never read past
            // the end.
            if (i + len > s.size()) len = s.size() - i, cp = 0xFFFD;
            // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82 and ends
            // as 0x20AC.
            for (size_t k = 1; k < len && cp != 0xFFFD; ++k) {
                const auto cc = static_cast<unsigned char>(s[i + k]);
                if ((cc >> 6) != 0x2) cp = 0xFFFD;
                else cp = (cp << 6) | (cc & 0x3F);
            }
        }
        i += len;
        // Above U+FFFF a character becomes a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which
        // gives D83D and DE00. SetText looks up each half on its own, as the table is keyed by
        // single units.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string ToUtf8(char16_t c) {
    std::string out;
    if (c < 0x80) out.push_back(static_cast<char>(c));
    else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return out;
}

float Fill(float component, float fallback) { return component <= 0 ? fallback : component; }

}  // namespace

void VexaPrefabFont::Awake() {
    BuildCharTable();
    // An empty text equals the still empty renderedText, so nothing is built for it.
    if (charsSet) SetText(text, false);
}

void VexaPrefabFont::Update() {
    // Lets an owner assign text directly. SetText makes both strings equal, so one change causes
    // one rebuild.
    if (text != renderedText) SetText(text, false);
}

void VexaPrefabFont::SetChars(std::vector<Ref<VexaPrefabFontChar>> entries) {
    chars = std::move(entries);
    charsSet = true;
    // Only the table changes here; characters already placed stay until SetText runs with another
    // text or with force.
    BuildCharTable();
}

void VexaPrefabFont::BuildCharTable() {
    if (!charsSet) return;
    charTable.clear();
    for (const Ref<VexaPrefabFontChar>& entry : chars) {
        VexaPrefabFontChar* e = entry.get();
        if (!e) continue;
        // Written into the entry itself, since SetText lays out by the entry's effectiveSize and
        // PlaceChar copies it to the new object.
        e->effectiveSize = {Fill(e->size.x, defaultCharSize.x), Fill(e->size.y, defaultCharSize.y),
                            Fill(e->size.z, defaultCharSize.z)};
        charTable[e->character] = entry;   // a later entry of the same character wins
    }
}

void VexaPrefabFont::ClearPlaced() {
    // A copy of the list, so the walk does not depend on the children while they are being
    // destroyed. Every child of the font's object goes, whoever put it there.
    const std::vector<Object*> children = object().Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) object().world().Destroy(*it);
    placedChars.clear();
}

void VexaPrefabFont::ApplyMaterial(VexaPrefabFontChar& placed) const {
    // Without a main renderer the extra renderers get no material either.
    if (!placed.mainRenderer || !placed.useFontMaterial || !material) return;
    placed.mainRenderer->material = material;
    if (!placed.materialToAll) return;
    for (const Ref<MeshRenderer>& r : placed.extraRenderers)
        if (r) r->material = material;
}

VexaPrefabFontChar* VexaPrefabFont::PlaceChar(const VexaPrefabFontChar& entry, Object& container) {
    World& world = object().world();
    Object* o = world.Instantiate(entry.templatePrefab, &container);
    if (!o) o = &world.Create("Char", &container);   // no model: the character still takes its room
    o->layer = container.layer;
    for (Object* child : o->Children()) child->layer = container.layer;
    VexaPrefabFontChar* placed = o->Get<VexaPrefabFontChar>();
    if (!placed) {
        placed = &o->Add<VexaPrefabFontChar>();
        placed->character = entry.character;
        placed->size = entry.size;
    }
    placed->effectiveSize = entry.effectiveSize;   // a fresh copy has not been measured by the font
    return placed;
}

void VexaPrefabFont::SetText(const std::string& newText, bool force) {
    if (charTable.empty()) BuildCharTable();
    // An unchanged text is skipped, so a change of spacing, scale, alignment or material alone
    // shows only after a call with force.
    if (!force && newText == text && newText == renderedText) return;
    renderedText = text = newText;
    Vec3 fit = scale;
    ClearPlaced();
    World& world = object().world();
    // The container carries the fitted scale and the alignment, which lets the characters be laid
    // out unscaled from x = 0.
    Object& container = world.Create("VexaPrefabFonts", &object());
    container.layer = object().layer;

    float cursor = 0, width = 0, height = 0, depth = 0;
    const std::u16string units = ToUtf16(text);
    for (size_t i = 0; i < units.size(); ++i) {
        auto found = charTable.find(units[i]);
        // A missing character, or one whose entry no longer exists, is drawn as fallbackChar; if
        // that is missing too, the character is logged and takes no room.
        if (found == charTable.end() || !found->second) found = charTable.find(fallbackChar);
        if (found == charTable.end() || !found->second) {
            Log::Warn("can't find char! mId {} data : {}", ToUtf8(units[i]), text);
            continue;
        }
        const VexaPrefabFontChar& entry = *found->second;
        VexaPrefabFontChar* placed = PlaceChar(entry, container);
        // Characters are placed by their centres: widths 2 and 3 with spacing 1 put them at 1 and
        // 4.5, with a total width of 6.
        placed->transform().SetLocalPosition({cursor + entry.effectiveSize.x * 0.5f, 0, 0});
        ApplyMaterial(*placed);
        placedChars.emplace_back(placed);
        height = std::max(height, placed->effectiveSize.y);
        depth = std::max(depth, placed->effectiveSize.z);
        width += (i >= 1 ? spacing : 0.f) + placed->effectiveSize.x;
        cursor += entry.effectiveSize.x + spacing;
    }
    // Each axis is fitted separately, so proportions can change. Width 6 at scale 1 with a limit
    // of 3 gives 0.5. A width of 0 never exceeds a positive limit, so there is no division by
    // zero.
    if (maxSize.x > 0 && scale.x * width > maxSize.x) fit.x = maxSize.x / width;
    if (maxSize.y > 0 && scale.y * height > maxSize.y) fit.y = maxSize.y / height;
    if (maxSize.z > 0 && scale.z * depth > maxSize.z) fit.z = maxSize.z / depth;
    container.transform.SetLocalScale(fit);
    // The characters run to the right from 0, so centring moves the container left by half the
    // scaled width: width 6 at 0.5 gives -1.5.
    if (alignment == kCentre) container.transform.SetLocalPosition({-width * fit.x * 0.5f, 0, 0});
    else if (alignment == kRight) container.transform.SetLocalPosition({-width * fit.x, 0, 0});
    else container.transform.SetLocalPosition({0, 0, 0});
    textSize = {width, height, depth};
}

}  // namespace ts
