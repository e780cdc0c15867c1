#pragma once
// What the text layout asks of a backend's fonts: which face draws a character, and per face and
// pixel size the metrics, the width of a run and its coverage. The desktop answers with SDL_ttf,
// the browser with stb_truetype; the layout and the label cache above it are shared.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ts {

enum class FontFace { Latin, Cjk };

bool IsCjkCodePoint(char32_t cp);   // Han, kana, Hangul, CJK punctuation and full-width forms

struct FontMetrics {
    int ascent = 0;      // pixels above the baseline
    int lineSkip = 0;    // baseline to baseline
    int height = 0;      // ascent plus descent
};

// One face at one pixel size and style.
class SizedFont {
public:
    virtual ~SizedFont() = default;
    virtual FontMetrics Metrics() const = 0;
    virtual int Width(const std::string& utf8) const = 0;   // advance of the run, kerning included
    // The run drawn white as 8-bit coverage, rows top-down from the line's top (Metrics().ascent
    // above the baseline); false when it draws nothing.
    virtual bool Draw(const std::string& utf8, std::vector<uint8_t>& coverage, int& width, int& height) const = 0;
};

class FontSource {
public:
    virtual ~FontSource() = default;
    virtual bool Open(std::string& error) = 0;   // false when no Latin font is found
    virtual FontFace FaceFor(char32_t cp) const = 0;
    virtual const SizedFont* Sized(FontFace face, int pixelSize, bool bold, bool italic) = 0;
    virtual size_t OpenCount() const = 0;
    virtual void CloseSizes() = 0;               // sizes reopen on demand
};

}  // namespace ts
