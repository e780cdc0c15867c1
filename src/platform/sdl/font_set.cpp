// Finding the label fonts through fontconfig and opening them per pixel size.
#include "platform/sdl/font_set.h"

#include "platform/engine/log.h"
#include "text/utf8.h"

#include <fontconfig/fontconfig.h>

namespace ts {

namespace {

// One loaded configuration for all the look-ups of a start: loading it is the slow part.
class FontConfig {
public:
    // A failed load leaves null here, and Find then answers every pattern with nullopt.
    FontConfig() : config_(FcInitLoadConfigAndFonts()) {}
    ~FontConfig() { if (config_) FcConfigDestroy(config_); }
    // A copy would destroy the same configuration twice.
    FontConfig(const FontConfig&) = delete;
    FontConfig& operator=(const FontConfig&) = delete;

    std::optional<FontFile> Find(const char* pattern) const {
        if (!config_) return std::nullopt;
        FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
        if (!p) return std::nullopt;
        // Both substitutions must come before the match: they add the configured rules and fill in
        // what the pattern leaves open.
        FcConfigSubstitute(config_, p, FcMatchPattern);
        FcDefaultSubstitute(p);
        std::optional<FontFile> found;
        FcResult result = FcResultNoMatch;
        // fontconfig returns the nearest font, not only an exact one. Asking for a family that is
        // not installed can give a different one, so a result does not prove that the named font
        // exists.
        if (FcPattern* match = FcFontMatch(config_, p, &result)) {
            FcChar8* file = nullptr;
            FcChar8* family = nullptr;
            int index = 0;
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
                FcPatternGetInteger(match, FC_INDEX, 0, &index);
                FcPatternGetString(match, FC_FAMILY, 0, &family);
                // The strings belong to match, so they are copied into the FontFile before it is
                // destroyed.
                found = FontFile{reinterpret_cast<const char*>(file), index,
                                 family ? reinterpret_cast<const char*>(family) : ""};
            }
            FcPatternDestroy(match);
        }
        FcPatternDestroy(p);
        return found;
    }

private:
    FcConfig* config_;
};

}  // namespace

// Loads a whole configuration for one look-up; FontSet::Open keeps one for all of its own.
std::optional<FontFile> FindFontFile(const char* pattern) { return FontConfig().Find(pattern); }

FontMetrics SdlSizedFont::Metrics() const {
    return {TTF_FontAscent(font_), TTF_FontLineSkip(font_), TTF_FontHeight(font_)};
}

int SdlSizedFont::Width(const std::string& utf8) const {
    // The zero start makes text that cannot be measured count as width 0.
    int w = 0, h = 0;
    TTF_SizeUTF8(font_, utf8.c_str(), &w, &h);
    return w;
}

// Renders in white and keeps only the alpha, giving one coverage byte per pixel, top row first and
// without padding. On failure the output arguments are left as they were.
bool SdlSizedFont::Draw(const std::string& utf8, std::vector<uint8_t>& coverage, int& width, int& height) const {
    SDL_Surface* s = TTF_RenderUTF8_Blended(font_, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) return false;
    if (s->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        // The first surface is freed before the result is checked, so a failed conversion does not
        // leak it.
        SDL_FreeSurface(s);
        s = c;
        if (!s) return false;
    }
    width = s->w;
    height = s->h;
    coverage.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        // pitch is in bytes and may be larger than width * 4, so each row is found through it.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
        // Alpha is the top byte of ARGB8888: 0x80FFFFFF gives 0x80, a half-covered pixel.
        for (int x = 0; x < width; ++x) coverage[static_cast<size_t>(y) * static_cast<size_t>(width) + x] = static_cast<uint8_t>(row[x] >> 24);
    }
    SDL_FreeSurface(s);
    return true;
}

// A failed start is only logged here; Open later reports it as an error.
FontSet::FontSet() {
    ttf_ = TTF_Init() == 0;
    if (!ttf_) Log::Warn("text: SDL_ttf did not start: {}", TTF_GetError());
}

FontSet::~FontSet() {
    // Members are destroyed after this body, so without these two steps the fonts would be closed
    // after TTF_Quit.
    sized_.clear();
    for (auto& p : probe_) p.reset();
    if (ttf_) TTF_Quit();
}

FontSet::FontPtr FontSet::OpenFile(const FontFile& file, int pixelSize) const {
    // An empty path means the look-up found nothing for this face.
    if (!ttf_ || file.path.empty()) return nullptr;
    return FontPtr(TTF_OpenFontIndex(file.path.c_str(), pixelSize, file.index));
}

// Slot 0 of files_ and probe_ is Latin and slot 1 is CJK. Only a missing Latin font is an error.
bool FontSet::Open(std::string& error) {
    if (!ttf_) {
        error = "SDL_ttf did not start";
        return false;
    }
    const FontConfig config;
    if (auto latin = config.Find("DejaVu Sans")) files_[0] = *latin;
    probe_[0] = OpenFile(files_[0], 16);
    if (!probe_[0]) {
        error = "no font for Latin text (DejaVu Sans) was found";
        return false;
    }
    // When the match for bold is the regular file again, boldLatin_ stays empty and Find()
    // thickens the regular face instead.
    if (auto bold = config.Find("DejaVu Sans:bold"); bold && bold->path != files_[0].path) boldLatin_ = bold;
    // The first candidate that really draws Chinese, kana and Hangul.
    for (const char* name : {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Noto Sans CJK JP", "Noto Sans CJK KR"}) {
        auto file = config.Find(name);
        if (!file) continue;
        FontPtr f = OpenFile(*file, 16);
        // Since fontconfig may have given a substitute, the file itself is tested with one
        // character of each script. A font that lacks any of the three is closed, and the next
        // name is tried.
        if (f && TTF_GlyphIsProvided32(f.get(), 0x4E2D) && TTF_GlyphIsProvided32(f.get(), 0x3042) &&
            TTF_GlyphIsProvided32(f.get(), 0xAC00)) {
            files_[1] = *file;
            // A filled probe is what HasCjk() reports, so the file and the probe are set together.
            probe_[1] = std::move(f);
            break;
        }
    }
    if (!probe_[1]) Log::Warn("text: no CJK font found; Chinese, Japanese and Korean text will show boxes");
    return true;
}

// Answers from the probe, since coverage does not depend on the pixel size. A face that was not
// opened provides nothing.
bool FontSet::Provides(FontFace face, char32_t cp) const {
    const auto& p = probe_[static_cast<int>(face)];
    return p && TTF_GlyphIsProvided32(p.get(), static_cast<Uint32>(cp));
}

FontFace FontSet::FaceFor(char32_t cp) const {
    // CJK code points go to the CJK face without a coverage check, even if the Latin font has them
    // too.
    if (HasCjk() && IsCjkCodePoint(cp)) return FontFace::Cjk;
    if (Provides(FontFace::Latin, cp) || !HasCjk()) return FontFace::Latin;
    // A symbol missing from Latin but present in CJK takes the CJK face. One that neither has
    // stays Latin.
    return Provides(FontFace::Cjk, cp) ? FontFace::Cjk : FontFace::Latin;
}

std::optional<char32_t> FontSet::FirstMissing(std::string_view s) const {
    for (size_t i = 0; i < s.size();) {
        // NextCodePoint moves i forward, which is why the loop has no step of its own.
        const char32_t cp = NextCodePoint(s, i);
        if (cp == '\n' || cp == '\r' || cp == '\t') continue;
        if (!Provides(FaceFor(cp), cp)) return cp;
    }
    return std::nullopt;
}

// Returns the kept font for this face, size and style, or opens it on first use. A failed open is
// not kept, so the next call tries again.
FontSet::Opened* FontSet::Find(FontFace face, int pixelSize, bool bold, bool italic) {
    if (face == FontFace::Cjk && !HasCjk()) face = FontFace::Latin;
    // Clamped before the key is made, so sizes 600 and 512 share one entry, as do 0 and 1.
    pixelSize = pixelSize < 1 ? 1 : (pixelSize > 512 ? 512 : pixelSize);
    auto key = std::make_tuple(static_cast<int>(face), pixelSize, bold, italic);
    auto it = sized_.find(key);
    if (it != sized_.end()) return &it->second;
    const bool boldFile = bold && face == FontFace::Latin && boldLatin_;
    FontPtr f = OpenFile(boldFile ? *boldLatin_ : files_[static_cast<int>(face)], pixelSize);
    if (!f) return nullptr;
    int style = TTF_STYLE_NORMAL;
    // Thickening applies only without a real bold file; otherwise the text would be made bold
    // twice.
    if (bold && !boldFile) style |= TTF_STYLE_BOLD;
    if (italic) style |= TTF_STYLE_ITALIC;
    TTF_SetFontStyle(f.get(), style);
    TTF_SetFontHinting(f.get(), TTF_HINTING_LIGHT);
    // Taken before f is moved from. The move passes on ownership but leaves the font where it is,
    // so the pointer in SdlSizedFont stays good.
    TTF_Font* raw = f.get();
    // Map entries keep their address when others are added, so the result holds until CloseSizes()
    // or the destructor clears the map.
    return &sized_.emplace(key, Opened{std::move(f), SdlSizedFont(raw)}).first->second;
}

// The font stays owned by the set: callers must not close it, nor use it after CloseSizes().
TTF_Font* FontSet::Get(FontFace face, int pixelSize, bool bold, bool italic) {
    Opened* o = Find(face, pixelSize, bold, italic);
    return o ? o->font.get() : nullptr;
}

// Shares its entry with Get(), so both hand out the same open font for the same arguments.
const SizedFont* FontSet::Sized(FontFace face, int pixelSize, bool bold, bool italic) {
    Opened* o = Find(face, pixelSize, bold, italic);
    return o ? &o->sized : nullptr;
}

}  // namespace ts
