#pragma once
// Lays a label's styled spans out in pixels: runs of one font and colour, broken into lines at
// spaces and between CJK characters when it wraps, each line aligned; then draws the block.
#include "platform/engine/ui.h"
#include "platform/engine/text_markup.h"
#include "platform/gl/font_source.h"

#include <string>
#include <string_view>
#include <vector>

namespace ts {

struct TextLayoutRequest {
    const std::vector<TextSpan>* spans = nullptr;   // the markup, parsed (the UI draw list's)
    TextStyle base;                       // size in canvas units
    float pixelsPerUnit = 1;              // canvas units to pixels
    bool wrap = true;
    float maxWidth = 0;                   // pixels, when wrapping or cutting
    bool ellipsis = false;                // one line wider than maxWidth is cut and ends in "…"
    TextAlign alignment = TextAlign::MiddleCenter;
};

struct PlacedRun {
    const SizedFont* font = nullptr;
    std::string text;
    Color color;
    int x = 0, baseline = 0;              // pixels from the block's upper-left corner
};

struct TextBlock {
    std::vector<PlacedRun> runs;
    int width = 0, height = 0;            // pixels
    int lines = 0;
};

class TextLayout {
public:
    explicit TextLayout(FontSource& fonts) : fonts_(fonts) {}
    TextBlock Build(const TextLayoutRequest& request);
    // As Build, but a block larger than `box` (pixels) is laid out again with smaller glyphs, down
    // to `minScale` of their size; the lines still wrap at `maxWidth`. `scale` gets what was used.
    TextBlock BuildFitting(TextLayoutRequest request, Vec2 box, float minScale, float* scale = nullptr);
    // RGBA pixels of the block, rows bottom-up, with `pad` clear pixels around it; false if empty.
    static bool Rasterize(const TextBlock& block, int pad, std::vector<uint8_t>& rgba, int& width, int& height);

private:
    struct Piece { size_t span; FontFace face; std::string text; int width = 0; };
    enum class AtomKind { Word, Space, Newline };
    struct Atom { AtomKind kind; size_t firstPiece, pieceCount; int width = 0; };
    struct Line { size_t firstAtom = 0, endAtom = 0; int width = 0; };
    struct DrawnLine { size_t firstRun = 0; int width = 0; };   // a line as its runs draw it

    void Split(const std::vector<TextSpan>& spans);
    void Measure(const std::vector<TextSpan>& spans, float pixelsPerUnit);
    void BreakLines(bool wrap, float maxWidth);
    int WidestLine() const;
    // The longest start of the one line that fits maxWidth with "…" after it.
    const std::vector<TextSpan>& CutToFit(const std::vector<TextSpan>& spans, float pixelsPerUnit, float maxWidth);
    const SizedFont* FontOf(const Piece& p, const std::vector<TextSpan>& spans, float pixelsPerUnit);

    FontSource& fonts_;
    std::vector<Piece> pieces_;
    std::vector<Atom> atoms_;
    std::vector<Line> lines_;
    std::vector<TextSpan> cut_;
    std::vector<DrawnLine> drawn_;
};

}  // namespace ts
