#pragma once
// VexaPrefabFont: writes a text in three dimensions by placing one ready-made object per
// character side by side, scales it down to fit a box and aligns it on the font's origin.
#include "menus/vexa_prefab_font_char.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ts {

class VexaPrefabFont : public Component {
public:
    static constexpr int kCentre = 0, kLeft = 1, kRight = 2;

    std::vector<Ref<VexaPrefabFontChar>> chars;      // the character set
    bool charsSet = false;                           // the character set was given (it may still be empty)
    std::string text;                                // the text to show (UTF-8)
    std::string renderedText;                        // the text last built
    std::vector<Ref<VexaPrefabFontChar>> placedChars;
    char16_t fallbackChar = u' ';
    Vec3 defaultCharSize{1, 1, 1};
    std::shared_ptr<Material> material;              // optional: given to placed characters
    int alignment = kCentre;
    float spacing = 0;
    Vec3 maxSize{0, 0, 0};                           // 0 on an axis: no limit
    Vec3 scale{1, 1, 1};
    Vec3 textSize{0, 0, 0};                          // width, greatest height, greatest depth (unscaled)
    std::map<char16_t, Ref<VexaPrefabFontChar>> charTable;

    void SetText(const std::string& newText, bool force);   // builds the placed characters
    void BuildCharTable();                                  // the table and the entries' effectiveSize
    void SetChars(std::vector<Ref<VexaPrefabFontChar>> entries);   // a new character set (an edit)

    void Awake() override;                           // table, then the designer's text
    void Update() override;                          // rebuilds when text changed

private:
    void ClearPlaced();
    VexaPrefabFontChar* PlaceChar(const VexaPrefabFontChar& entry, Object& container);
    void ApplyMaterial(VexaPrefabFontChar& placed) const;
};

}  // namespace ts
