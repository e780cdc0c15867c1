#pragma once
// The label fonts, found through fontconfig: DejaVu Sans for Latin, Greek and Cyrillic, and a CJK
// face (WenQuanYi Micro Hei, else Noto Sans CJK) for Chinese, Japanese and Korean. Fonts are
// opened per pixel size on demand and kept.
#include "platform/gl/font_source.h"

#include <SDL_ttf.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace ts {

struct FontFile {
    std::string path;
    int index = 0;             // face inside a collection (.ttc)
    std::string family;
};

// Asks fontconfig for the best file for a pattern such as "DejaVu Sans:bold".
std::optional<FontFile> FindFontFile(const char* pattern);

// A TTF_Font as the shared text layout sees it.
class SdlSizedFont : public SizedFont {
public:
    explicit SdlSizedFont(TTF_Font* font) : font_(font) {}
    FontMetrics Metrics() const override;
    int Width(const std::string& utf8) const override;
    bool Draw(const std::string& utf8, std::vector<uint8_t>& coverage, int& width, int& height) const override;
    TTF_Font* Get() const { return font_; }

private:
    TTF_Font* font_;
};

class FontSet : public FontSource {
public:
    FontSet();                                   // TTF_Init; the files are looked up by Open
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    bool Open(std::string& error) override;      // false when no Latin font is found
    bool HasCjk() const { return static_cast<bool>(probe_[1]); }
    const FontFile& File(FontFace face) const { return files_[static_cast<int>(face)]; }

    FontFace FaceFor(char32_t cp) const override;   // the face a code point is drawn with
    TTF_Font* Get(FontFace face, int pixelSize, bool bold, bool italic);
    const SizedFont* Sized(FontFace face, int pixelSize, bool bold, bool italic) override;
    bool Provides(FontFace face, char32_t cp) const;
    std::optional<char32_t> FirstMissing(std::string_view utf8) const;   // a character no chosen face draws
    void CloseSizes() override { sized_.clear(); }   // keeps the probes; sizes reopen on demand
    size_t OpenCount() const override { return sized_.size(); }

private:
    struct Closer { void operator()(TTF_Font* f) const { if (f) TTF_CloseFont(f); } };
    using FontPtr = std::unique_ptr<TTF_Font, Closer>;
    FontPtr OpenFile(const FontFile& file, int pixelSize) const;

    bool ttf_ = false;
    FontFile files_[2];
    std::optional<FontFile> boldLatin_;
    FontPtr probe_[2];                           // one open size per face, for coverage questions
    struct Opened {
        FontPtr font;
        SdlSizedFont sized;
    };
    Opened* Find(FontFace face, int pixelSize, bool bold, bool italic);
    std::map<std::tuple<int, int, bool, bool>, Opened> sized_;
};

}  // namespace ts
