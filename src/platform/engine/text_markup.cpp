// Parsing the label markup into styled spans.
#include "platform/engine/text_markup.h"

#include <charconv>
#include <cstring>

namespace ts {
namespace {

// Turns label markup into runs of text with one style each. ParseMarkup looks for an opening angle
// bracket, lets ParseTag judge what stands before the next closing one, and keeps a stack of open
// tags with the style each replaced, so that a closing tag restores it. Colour values go through
// ParseColorValue, by name or as hex digits. Whatever is not accepted as a tag stays in the text,
// and StripMarkup drops the styles from the same parse.
struct NamedColor { const char* name; uint32_t rgba; };
constexpr NamedColor kNamedColors[] = {
    {"aqua", 0x00ffffff}, {"black", 0x000000ff}, {"blue", 0x0000ffff}, {"brown", 0xa52a2aff},
    {"cyan", 0x00ffffff}, {"darkblue", 0x0000a0ff}, {"fuchsia", 0xff00ffff}, {"green", 0x008000ff},
    {"grey", 0x808080ff}, {"gray", 0x808080ff}, {"lightblue", 0xadd8e6ff}, {"lime", 0x00ff00ff},
    {"magenta", 0xff00ffff}, {"maroon", 0x800000ff}, {"navy", 0x000080ff}, {"olive", 0x808000ff},
    {"orange", 0xffa500ff}, {"purple", 0x800080ff}, {"red", 0xff0000ff}, {"silver", 0xc0c0c0ff},
    {"teal", 0x008080ff}, {"white", 0xffffffff}, {"yellow", 0xffff00ff},
};

// Folds the ASCII capitals of a alone, so b must be lower case, as the names in the table are.
bool EqualsIgnoreCase(std::string_view a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != b[i]) return false;
    }
    return true;
}

std::string_view Unquote(std::string_view v) {
    // The length check keeps a lone quote from matching itself as both ends.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
    return v;
}

enum class TagKind { None, Size, Color, Bold, Italic };

struct Tag {
    TagKind kind = TagKind::None;
    bool closing = false;
    float size = 0;
    Color color;
};

// A tag's inside (between '<' and '>'), or None when it is not markup.
Tag ParseTag(std::string_view body) {
    Tag t;
    if (!body.empty() && body.front() == '/') {
        t.closing = true;
        body.remove_prefix(1);
        if (body == "size") t.kind = TagKind::Size;
        else if (body == "color") t.kind = TagKind::Color;
        else if (body == "b") t.kind = TagKind::Bold;
        else if (body == "i") t.kind = TagKind::Italic;
        return t;
    }
    if (body == "b") t.kind = TagKind::Bold;
    else if (body == "i") t.kind = TagKind::Italic;
    else if (body.starts_with("size=")) {
        const std::string_view v = Unquote(body.substr(5));
        const char* end = v.data() + v.size();
        auto [p, ec] = std::from_chars(v.data(), end, t.size);
        // p == end rejects trailing characters, as in 40px, and the range test also drops infinity
        // and NaN. A failed value leaves kind at None, so the tag is shown as written.
        if (ec == std::errc() && p == end && t.size > 0 && t.size < 10000) t.kind = TagKind::Size;
    } else if (body.starts_with("color=")) {
        if (auto c = ParseColorValue(Unquote(body.substr(6)))) {
            t.kind = TagKind::Color;
            t.color = *c;
        }
    }
    return t;
}

void Apply(TextStyle& s, const Tag& t) {
    switch (t.kind) {
        case TagKind::Size: s.size = t.size; break;
        case TagKind::Color: s.color = t.color; break;
        case TagKind::Bold: s.bold = true; break;
        case TagKind::Italic: s.italic = true; break;
        case TagKind::None: break;
    }
}

}  // namespace

std::optional<Color> ParseColorValue(std::string_view v) {
    if (v.empty()) return std::nullopt;
    if (v.front() != '#') {
        for (const auto& n : kNamedColors)
            if (EqualsIgnoreCase(v, n.name)) return Color::Hex(n.rgba);
        return std::nullopt;
    }
    v.remove_prefix(1);
    if (v.size() != 6 && v.size() != 8) return std::nullopt;
    uint32_t value = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), value, 16);
    if (ec != std::errc() || p != v.data() + v.size()) return std::nullopt;
    // Six digits get full alpha in the low byte: #ff0000 reads as 0xff0000 and becomes 0xff0000ff.
    if (v.size() == 6) value = (value << 8) | 0xff;
    return Color::Hex(value);
}

std::vector<TextSpan> ParseMarkup(std::string_view s, const TextStyle& base) {
    std::vector<TextSpan> spans;
    struct Open { TagKind kind; TextStyle before; };
    std::vector<Open> open;
    TextStyle style = base;
    std::string text;
    auto flush = [&] {
        if (text.empty()) return;
        // Neighbouring runs of equal style are joined, so a tag that changes nothing does not
        // split the text.
        if (!spans.empty() && spans.back().style == style) spans.back().text += text;
        else spans.push_back({text, style});
        text.clear();
    };
    for (size_t i = 0; i < s.size();) {
        if (s[i] == '<') {
            const size_t close = s.find('>', i + 1);
            if (close != std::string_view::npos) {
                const Tag tag = ParseTag(s.substr(i + 1, close - i - 1));
                bool used = false;
                if (tag.kind != TagKind::None && !tag.closing) {
                    // The text gathered so far belongs to the old style, so it goes out before the
                    // style changes.
                    flush();
                    open.push_back({tag.kind, style});
                    Apply(style, tag);
                    used = true;
                } else if (tag.kind != TagKind::None && !open.empty() && open.back().kind == tag.kind) {
                    flush();
                    // Reached when the innermost open tag is of the same kind. With b and then i
                    // open, a closing b is kept as text instead.
                    style = open.back().before;
                    open.pop_back();
                    used = true;
                }
                if (used) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // A refused tag gives up just its opening bracket and the scan goes on right behind it, so
        // a stray bracket does not hide a real tag that follows.
        text.push_back(s[i]);
        ++i;
    }
    flush();
    return spans;
}

std::string StripMarkup(std::string_view markup) {
    std::string out;
    for (const auto& span : ParseMarkup(markup, TextStyle{})) out += span.text;
    return out;
}


}  // namespace ts
