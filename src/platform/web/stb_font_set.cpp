// The bundled fonts through stb_truetype: metrics, run widths and coverage like the desktop's.
#include "platform/web/stb_font_set.h"

#include "platform/engine/log.h"
#include "text/utf8.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace ts {

// Loads font files into memory, picks a face for a code point, and measures and draws runs of text
// as 8-bit coverage. Open must succeed before Sized can return a font; Sized then builds one
// StbSizedFont per face, size and boldness and keeps it for later calls. Each sized font refers to
// the loaded bytes without owning them, so the FontBytes must outlive it. Width and Draw move the
// pen by the same kerning and advances, and must stay in step or drawn text would not fit its
// measured width.
struct FontBytes {
    std::vector<unsigned char> bytes;
    stbtt_fontinfo info{};
};

namespace {

constexpr size_t kMaxFontBytes = 32u << 20;   // the packaged files are far smaller; anything larger is not ours

std::unique_ptr<FontBytes> LoadFont(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);   // one read: see Localization::LoadTableFile
    // Opened at the end, so tellg gives the size; -1 stands for a file that did not open and fails
    // the next check.
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size <= 0 || static_cast<size_t>(size) > kMaxFontBytes) return nullptr;
    auto font = std::make_unique<FontBytes>();
    font->bytes.resize(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(font->bytes.data()), size)) return nullptr;
    const int offset = stbtt_GetFontOffsetForIndex(font->bytes.data(), 0);
    // info keeps a pointer into bytes, so the vector must not be resized or replaced after this
    // call.
    if (offset < 0 || !stbtt_InitFont(&font->info, font->bytes.data(), offset)) {
        Log::Warn("text: {} is not a font stb_truetype can read", path);
        return nullptr;
    }
    return font;
}

}  // namespace

// The em is the pixel size, as SDL_ttf sizes fonts, so labels come out the size they are on the desktop.
StbSizedFont::StbSizedFont(const FontBytes& face, int pixelSize, bool synthesizeBold)
    : face_(face), scale_(stbtt_ScaleForMappingEmToPixels(&face.info, static_cast<float>(pixelSize))), bold_(synthesizeBold) {
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&face.info, &ascent, &descent, &gap);
    metrics_.ascent = static_cast<int>(std::ceil(static_cast<float>(ascent) * scale_));
    // Descent is negative below the baseline, hence the sign change. With ascent 950, descent
    // -240, gap 0 and scale 0.016, ascent becomes 16 and below 4, so height is 20; lineSkip rounds
    // to 19 and is raised to 20 so that lines do not overlap.
    const int below = static_cast<int>(std::ceil(static_cast<float>(-descent) * scale_));
    metrics_.height = metrics_.ascent + below;
    metrics_.lineSkip = static_cast<int>(std::lround(static_cast<float>(ascent - descent + gap) * scale_));
    if (metrics_.lineSkip < metrics_.height) metrics_.lineSkip = metrics_.height;
}

int StbSizedFont::Width(const std::string& utf8) const {
    float x = 0;
    int previous = 0;
    for (size_t i = 0; i < utf8.size();) {
        // NextCodePoint moves i forward, which is why the loop has no step of its own. Glyph 0
        // means the font lacks the character; its advance still counts, but no kerning is applied
        // after it.
        const int glyph = stbtt_FindGlyphIndex(&face_.info, static_cast<int>(NextCodePoint(utf8, i)));
        if (previous) x += static_cast<float>(stbtt_GetGlyphKernAdvance(&face_.info, previous, glyph)) * scale_;
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&face_.info, glyph, &advance, &bearing);
        x += static_cast<float>(advance) * scale_;
        previous = glyph;
    }
    return static_cast<int>(std::ceil(x)) + (bold_ ? 1 : 0);
}

bool StbSizedFont::Draw(const std::string& utf8, std::vector<uint8_t>& coverage, int& width, int& height) const {
    width = Width(utf8) + 2;   // room for a last glyph that reaches past its advance
    height = metrics_.height;
    // Empty text leaves only the 2 pixels of padding and returns false, with width and height set
    // but coverage untouched.
    if (width <= 2 || height <= 0) return false;
    coverage.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    float x = 0;
    int previous = 0;
    for (size_t i = 0; i < utf8.size();) {
        const int glyph = stbtt_FindGlyphIndex(&face_.info, static_cast<int>(NextCodePoint(utf8, i)));
        if (previous) x += static_cast<float>(stbtt_GetGlyphKernAdvance(&face_.info, previous, glyph)) * scale_;
        // The glyph is rasterized at the pen's fraction of a pixel and placed at its whole part:
        // at x = 10.3 the shift is 0.3 and the box is offset from column 10.
        const float shift = x - std::floor(x);
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetGlyphBitmapBoxSubpixel(&face_.info, glyph, scale_, scale_, shift, 0, &x0, &y0, &x1, &y1);
        const int gw = x1 - x0, gh = y1 - y0;
        // A blank glyph such as a space has an empty box: nothing is drawn, but the pen still
        // advances below.
        if (gw > 0 && gh > 0 && gw < 2048 && gh < 2048) {
            // A scratch buffer reused between glyphs and calls, so two Draw calls on the same font
            // must not run at once.
            glyph_.assign(static_cast<size_t>(gw) * static_cast<size_t>(gh), 0);
            stbtt_MakeGlyphBitmapSubpixel(&face_.info, glyph_.data(), gw, gh, gw, scale_, scale_, shift, 0, glyph);
            // y0 counts down from the baseline and is negative above it: with ascent 16 and y0 =
            // -12 the glyph starts at row 4.
            const int left = static_cast<int>(std::floor(x)) + x0, top = metrics_.ascent + y0;
            for (int pass = 0; pass < (bold_ ? 2 : 1); ++pass)
                for (int gy = 0; gy < gh; ++gy) {
                    const int dy = top + gy;
                    if (dy < 0 || dy >= height) continue;
                    for (int gx = 0; gx < gw; ++gx) {
                        const int dx = left + gx + pass;
                        if (dx < 0 || dx >= width) continue;
                        uint8_t& out = coverage[static_cast<size_t>(dy) * static_cast<size_t>(width) + static_cast<size_t>(dx)];
                        // The larger value wins, so neighbouring glyphs and the second bold pass
                        // can overlap without wrapping past 255 or erasing each other.
                        out = std::max(out, glyph_[static_cast<size_t>(gy) * static_cast<size_t>(gw) + static_cast<size_t>(gx)]);
                    }
                }
        }
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&face_.info, glyph, &advance, &bearing);
        x += static_cast<float>(advance) * scale_;
        previous = glyph;
    }
    return true;
}

StbFontSet::StbFontSet(std::string folder) : folder_(std::move(folder)) {}

// Defined here because destroying the FontBytes pointers needs the complete type, which the header
// only declares.
StbFontSet::~StbFontSet() = default;

bool StbFontSet::Open(std::string& error) {
    latin_ = LoadFont(folder_ + "/latin.ttf");
    if (!latin_) {
        error = "no font for Latin text in " + folder_;
        return false;
    }
    // Only the regular Latin file is required. Without the bold one, Sized thickens the regular
    // face.
    latinBold_ = LoadFont(folder_ + "/latin-bold.ttf");
    cjk_ = LoadFont(folder_ + "/cjk.ttf");
    if (!cjk_) Log::Warn("text: no CJK font packaged; Chinese, Japanese and Korean text will show boxes");
    return true;
}

bool StbFontSet::Provides(FontFace face, char32_t cp) const {
    const FontBytes* f = face == FontFace::Cjk ? cjk_.get() : latin_.get();
    return f && stbtt_FindGlyphIndex(&f->info, static_cast<int>(cp)) != 0;
}

// CJK code points go to the CJK face even when it lacks the glyph. Others try Latin first, then
// CJK, and end at Latin when neither has them.
FontFace StbFontSet::FaceFor(char32_t cp) const {
    if (HasCjk() && IsCjkCodePoint(cp)) return FontFace::Cjk;
    if (Provides(FontFace::Latin, cp) || !HasCjk()) return FontFace::Latin;
    return Provides(FontFace::Cjk, cp) ? FontFace::Cjk : FontFace::Latin;
}

// Italic has no file here and is drawn upright: the game's texts do not use it.
const SizedFont* StbFontSet::Sized(FontFace face, int pixelSize, bool bold, bool /*italic*/) {
    // Face and size are settled before the key is made, so requests that come to the same font
    // share one entry: sizes 0 and 1 both give 1.
    if (face == FontFace::Cjk && !HasCjk()) face = FontFace::Latin;
    pixelSize = std::clamp(pixelSize, 1, 512);
    const auto key = std::make_tuple(static_cast<int>(face), pixelSize, bold);
    if (auto it = sized_.find(key); it != sized_.end()) return it->second.get();
    const FontBytes* file = face == FontFace::Cjk ? cjk_.get() : (bold && latinBold_ ? latinBold_.get() : latin_.get());
    if (!file) return nullptr;
    // Bold CJK is always synthesized, as is bold Latin when its file did not load.
    const bool synthesize = bold && file != latinBold_.get();
    // The map owns the font, so the returned pointer holds until CloseSizes or the set's
    // destruction.
    return sized_.emplace(key, std::make_unique<StbSizedFont>(*file, pixelSize, synthesize)).first->second.get();
}

}  // namespace ts
