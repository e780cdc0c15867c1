// Laying a label's styled spans out in pixels and lines.
#include "platform/gl/text_layout.h"

#include <algorithm>
#include <cmath>

namespace ts {
namespace {

bool IsSpace(char32_t cp) { return cp == ' ' || cp == '\t'; }

// Line-breaking rules of Chinese, Japanese and Korean text: closing punctuation, the small kana
// and the iteration and length marks never begin a line; opening brackets never end one.
bool MayNotStartLine(char32_t cp) {
    switch (cp) {
        case U'\u3001': case U'\u3002': case U'\uFF0C': case U'\uFF0E': case U'\u30FB': case U'\uFF1A':
        case U'\uFF1B': case U'\uFF1F': case U'\uFF01': case U'\uFF09': case U'\u3009': case U'\u300B':
        case U'\u300D': case U'\u300F': case U'\u3011': case U'\u3015': case U'\u3017': case U'\u3019':
        case U'\u301F': case U'\uFF3D': case U'\uFF5D': case U'\uFF60': case U'\u2019': case U'\u201D':
        case U'\u2026': case U'\u2025': case U'\u30FC': case U'\u3005': case U'\u309D': case U'\u309E':
        case U'\u30FD': case U'\u30FE': case U'\u301C': case U'\uFF05': case U'\u00B0':
        case U'\u3063': case U'\u30C3': case U'\u3083': case U'\u3085': case U'\u3087': case U'\u30E3':
        case U'\u30E5': case U'\u30E7': case U'\u3041': case U'\u3043': case U'\u3045': case U'\u3047':
        case U'\u3049': case U'\u30A1': case U'\u30A3': case U'\u30A5': case U'\u30A7': case U'\u30A9':
        case U'\u308E': case U'\u30EE': case U'\u30F5': case U'\u30F6':
        case ')': case ']': case '}': case ',': case '.': case ':': case ';': case '!': case '?': case '%':
            return true;
        default:
            return false;
    }
}

bool MayNotEndLine(char32_t cp) {
    switch (cp) {
        case U'\uFF08': case U'\u3008': case U'\u300A': case U'\u300C': case U'\u300E': case U'\u3010':
        case U'\u3014': case U'\u3016': case U'\u3018': case U'\u301D': case U'\uFF3B': case U'\uFF5B':
        case U'\uFF5F': case U'\u2018': case U'\u201C':
            return true;
        default:
            return false;
    }
}

int PixelSize(float size, float pixelsPerUnit) { return std::max(1, static_cast<int>(std::lround(size * pixelsPerUnit))); }

int HorizontalOffset(TextAlign a, int room) {
    switch (a) {
        case TextAlign::UpperCenter: case TextAlign::MiddleCenter: case TextAlign::LowerCenter: return room / 2;
        case TextAlign::UpperRight: case TextAlign::MiddleRight: case TextAlign::LowerRight: return room;
        default: return 0;
    }
}

constexpr const char* kEllipsis = "\xE2\x80\xA6";   // U+2026

size_t CodePoints(const std::vector<TextSpan>& spans) {
    size_t n = 0;
    for (const TextSpan& s : spans)
        for (size_t i = 0; i < s.text.size(); ++n) NextCodePoint(s.text, i);
    return n;
}

// The first `keep` code points of the spans, less the spaces the cut leaves at their end, then
// "…" in the style of the last character kept.
void KeepStart(const std::vector<TextSpan>& spans, size_t keep, std::vector<TextSpan>& out) {
    out.clear();
    for (const TextSpan& s : spans) {
        if (keep == 0) break;
        size_t i = 0;
        for (; i < s.text.size() && keep > 0; --keep) NextCodePoint(s.text, i);
        out.push_back({s.text.substr(0, i), s.style});
    }
    while (!out.empty()) {
        std::string& t = out.back().text;
        while (!t.empty() && IsSpace(static_cast<unsigned char>(t.back()))) t.pop_back();
        if (!t.empty()) break;
        out.pop_back();
    }
    if (out.empty()) out.push_back({std::string(), spans.front().style});
    out.back().text += kEllipsis;
}

}  // namespace

const SizedFont* TextLayout::FontOf(const Piece& p, const std::vector<TextSpan>& spans, float pixelsPerUnit) {
    const TextStyle& s = spans[p.span].style;
    return fonts_.Sized(p.face, PixelSize(s.size, pixelsPerUnit), s.bold, s.italic);
}

// Words, spaces and line ends; a CJK character is a word of its own, so lines may break around
// it, except where the rules above keep it with its neighbour.
void TextLayout::Split(const std::vector<TextSpan>& spans) {
    pieces_.clear();
    atoms_.clear();
    AtomKind current = AtomKind::Newline;
    bool open = false;
    bool afterWordCharacter = false;   // the last character was part of a word (no space since)
    bool holdNext = false;             // the last character was an opening bracket
    auto startAtom = [&](AtomKind kind) {
        atoms_.push_back({kind, pieces_.size(), 0, 0});
        current = kind;
        open = true;
    };
    auto append = [&](size_t span, FontFace face, char32_t cp) {
        Atom& atom = atoms_.back();
        if (atom.pieceCount == 0 || pieces_.back().span != span || pieces_.back().face != face) {
            pieces_.push_back({span, face, {}, 0});
            ++atom.pieceCount;
        }
        AppendUtf8(pieces_.back().text, cp == '\t' ? U' ' : cp);
    };
    for (size_t s = 0; s < spans.size(); ++s) {
        const std::string& text = spans[s].text;
        for (size_t i = 0; i < text.size();) {
            const char32_t cp = NextCodePoint(text, i);
            if (cp == '\r') continue;
            if (cp == '\n') {
                atoms_.push_back({AtomKind::Newline, pieces_.size(), 0, 0});
                open = afterWordCharacter = holdNext = false;
                continue;
            }
            const FontFace face = fonts_.FaceFor(cp);
            if (IsSpace(cp)) {
                if (!open || current != AtomKind::Space) startAtom(AtomKind::Space);
                append(s, face, cp);
                afterWordCharacter = holdNext = false;
                continue;
            }
            // Joined to the word before it: no line break may come between the two.
            const bool joined = afterWordCharacter && (holdNext || MayNotStartLine(cp));
            if (IsCjkCodePoint(cp)) {
                if (!joined) startAtom(AtomKind::Word);
                append(s, face, cp);
                open = false;   // the next character starts a new atom, unless a rule joins it
            } else {
                if (!joined && (!open || current != AtomKind::Word)) startAtom(AtomKind::Word);
                append(s, face, cp);   // joined to a CJK character, the atom stays closed after it
            }
            afterWordCharacter = true;
            holdNext = MayNotEndLine(cp);
        }
    }
}

void TextLayout::Measure(const std::vector<TextSpan>& spans, float pixelsPerUnit) {
    for (Atom& atom : atoms_) {
        atom.width = 0;
        for (size_t k = 0; k < atom.pieceCount; ++k) {
            Piece& p = pieces_[atom.firstPiece + k];
            const SizedFont* f = FontOf(p, spans, pixelsPerUnit);
            p.width = f ? f->Width(p.text) : 0;
            atom.width += p.width;
        }
    }
}

void TextLayout::BreakLines(bool wrap, float maxWidth) {
    lines_.clear();
    Line line;
    int pendingSpace = 0;        // spaces between words count once a word follows on the same line
    bool hasWord = false, wrapped = false;
    for (size_t i = 0; i < atoms_.size(); ++i) {
        const Atom& a = atoms_[i];
        if (a.kind == AtomKind::Newline) {
            lines_.push_back(line);
            line = Line{i + 1, i + 1, 0};
            pendingSpace = 0;
            hasWord = wrapped = false;
        } else if (a.kind == AtomKind::Space) {
            if (hasWord) {
                pendingSpace += a.width;
            } else if (wrapped) {
                line.firstAtom = line.endAtom = i + 1;   // a wrapped line starts at its first word
            } else {
                line.width += a.width;                   // leading spaces of a line stay
                line.endAtom = i + 1;
            }
        } else {
            if (wrap && hasWord && static_cast<float>(line.width + pendingSpace + a.width) > maxWidth) {
                lines_.push_back(line);
                line = Line{i, i, 0};
                pendingSpace = 0;
                wrapped = true;
            }
            line.width += pendingSpace + a.width;
            line.endAtom = i + 1;
            pendingSpace = 0;
            hasWord = true;
        }
    }
    lines_.push_back(line);
}

int TextLayout::WidestLine() const {
    int widest = 0;
    for (const Line& l : lines_) widest = std::max(widest, l.width);
    return widest;
}

const std::vector<TextSpan>& TextLayout::CutToFit(const std::vector<TextSpan>& spans, float pixelsPerUnit, float maxWidth) {
    // What is kept only grows wider with each character, so the longest start that fits is
    // found by halving; an ellipsis alone stays even where it does not fit.
    size_t fits = 0, tooWide = CodePoints(spans);
    while (tooWide - fits > 1) {
        const size_t keep = fits + (tooWide - fits) / 2;
        KeepStart(spans, keep, cut_);
        Split(cut_);
        Measure(cut_, pixelsPerUnit);
        BreakLines(false, 0);
        (static_cast<float>(WidestLine()) <= maxWidth ? fits : tooWide) = keep;
    }
    KeepStart(spans, fits, cut_);
    return cut_;
}

TextBlock TextLayout::BuildFitting(TextLayoutRequest r, Vec2 box, float minScale, float* scaleUsed) {
    const float pixelsPerUnit = r.pixelsPerUnit;
    float scale = 1;
    TextBlock block = Build(r);
    // A few steps at most: each one aims at the size the overflow asks for.
    for (int step = 0; step < 8 && scale > minScale; ++step) {
        const float w = static_cast<float>(block.width), h = static_cast<float>(block.height);
        if (w <= box.x + 1 && h <= box.y + 1) break;
        const float wanted = std::min(w > box.x ? box.x / w : 1.f, h > box.y ? std::sqrt(box.y / h) : 1.f);
        scale = std::max(minScale, scale * std::clamp(wanted, 0.5f, 0.95f));
        r.pixelsPerUnit = pixelsPerUnit * scale;
        block = Build(r);
    }
    if (scaleUsed) *scaleUsed = scale;
    return block;
}

TextBlock TextLayout::Build(const TextLayoutRequest& r) {
    TextBlock block;
    if (!r.spans || r.spans->empty()) return block;
    const std::vector<TextSpan>* source = r.spans;
    if (fonts_.OpenCount() > 48) fonts_.CloseSizes();   // after many sizes (resizes): start over
    Split(*source);
    Measure(*source, r.pixelsPerUnit);
    BreakLines(r.wrap, r.maxWidth);
    if (r.ellipsis && !r.wrap && r.maxWidth > 0 && lines_.size() == 1 && static_cast<float>(WidestLine()) > r.maxWidth) {
        source = &CutToFit(*source, r.pixelsPerUnit, r.maxWidth);
        Split(*source);
        Measure(*source, r.pixelsPerUnit);
        BreakLines(false, 0);
    }
    const std::vector<TextSpan>& spans = *source;
    const SizedFont* baseFont = fonts_.Sized(FontFace::Latin, PixelSize(r.base.size, r.pixelsPerUnit), r.base.bold, r.base.italic);
    // Lines are aligned by the width their runs are drawn with, which can be a few pixels more
    // than their words measured one by one (rounded apiece): so the last glyph is never cut off.
    std::vector<DrawnLine>& drawn = drawn_;
    drawn.clear();
    int top = 0;
    for (const Line& line : lines_) {
        int ascent = 0, skip = 0, height = 0;
        for (size_t a = line.firstAtom; a < line.endAtom; ++a)
            for (size_t k = 0; k < atoms_[a].pieceCount; ++k)
                if (const SizedFont* f = FontOf(pieces_[atoms_[a].firstPiece + k], spans, r.pixelsPerUnit)) {
                    const FontMetrics m = f->Metrics();
                    ascent = std::max(ascent, m.ascent);
                    skip = std::max(skip, m.lineSkip);
                    height = std::max(height, m.height);
                }
        if (skip == 0 && baseFont) {   // an empty line is as tall as the label's own font
            const FontMetrics m = baseFont->Metrics();
            ascent = m.ascent;
            skip = m.lineSkip;
            height = m.height;
        }
        // Neighbouring pieces of one span and face are drawn as one run, for kerning and speed.
        int x = 0;
        const size_t firstRun = block.runs.size();
        size_t run = block.runs.size();
        size_t runSpan = 0;
        FontFace runFace = FontFace::Latin;
        auto closeRun = [&] {
            if (run >= block.runs.size()) return;
            PlacedRun& pr = block.runs[run];
            x = pr.x + (pr.font ? pr.font->Width(pr.text) : 0);
        };
        for (size_t a = line.firstAtom; a < line.endAtom; ++a)
            for (size_t k = 0; k < atoms_[a].pieceCount; ++k) {
                const Piece& p = pieces_[atoms_[a].firstPiece + k];
                if (run >= block.runs.size() || p.span != runSpan || p.face != runFace) {
                    closeRun();
                    block.runs.push_back({FontOf(p, spans, r.pixelsPerUnit), {}, spans[p.span].style.color, x, top + ascent});
                    run = block.runs.size() - 1;
                    runSpan = p.span;
                    runFace = p.face;
                }
                block.runs[run].text += p.text;
            }
        closeRun();
        drawn.push_back({firstRun, std::max(x, line.width)});
        block.width = std::max(block.width, drawn.back().width);
        block.height = std::max(block.height, top + height);
        top += std::max(skip, 1);
        ++block.lines;
    }
    block.height = std::max(block.height, top);
    for (size_t l = 0; l < drawn.size(); ++l) {
        const size_t end = l + 1 < drawn.size() ? drawn[l + 1].firstRun : block.runs.size();
        const int shift = HorizontalOffset(r.alignment, block.width - drawn[l].width);
        for (size_t k = drawn[l].firstRun; k < end; ++k) block.runs[k].x += shift;
    }
    return block;
}

bool TextLayout::Rasterize(const TextBlock& block, int pad, std::vector<uint8_t>& rgba, int& width, int& height) {
    width = block.width + 2 * pad;
    height = block.height + 2 * pad;
    if (block.runs.empty() || block.width <= 0 || block.height <= 0) return false;
    rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    // Clear pixels take the first run's colour, so filtering at glyph edges never darkens them.
    const Color fill = block.runs.front().color;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = static_cast<uint8_t>(fill.r * 255.f + 0.5f);
        rgba[i + 1] = static_cast<uint8_t>(fill.g * 255.f + 0.5f);
        rgba[i + 2] = static_cast<uint8_t>(fill.b * 255.f + 0.5f);
    }
    std::vector<uint8_t> coverage;   // once per label drawn, not per frame: labels are cached
    for (const PlacedRun& run : block.runs) {
        int cw = 0, ch = 0;
        if (!run.font || run.text.empty() || !run.font->Draw(run.text, coverage, cw, ch)) continue;
        const int x0 = pad + run.x, y0 = pad + run.baseline - run.font->Metrics().ascent;
        const float cr = run.color.r, cg = run.color.g, cb = run.color.b, ca = Clamp01(run.color.a);
        for (int sy = 0; sy < ch; ++sy) {
            const int dy = y0 + sy;
            if (dy < 0 || dy >= height) continue;
            const uint8_t* row = coverage.data() + static_cast<size_t>(sy) * static_cast<size_t>(cw);
            uint8_t* out = &rgba[static_cast<size_t>(height - 1 - dy) * static_cast<size_t>(width) * 4];
            for (int sx = 0; sx < cw; ++sx) {
                const int dx = x0 + sx;
                if (dx < 0 || dx >= width) continue;
                const float a = static_cast<float>(row[sx]) / 255.f * ca;
                if (a <= 0) continue;
                uint8_t* px = out + dx * 4;
                const float da = px[3] / 255.f;
                const float oa = a + da * (1 - a);
                auto mix = [&](uint8_t d, float c) {
                    return static_cast<uint8_t>(std::clamp((c * a + d / 255.f * da * (1 - a)) / oa, 0.f, 1.f) * 255.f + 0.5f);
                };
                px[0] = mix(px[0], cr);
                px[1] = mix(px[1], cg);
                px[2] = mix(px[2], cb);
                px[3] = static_cast<uint8_t>(oa * 255.f + 0.5f);
            }
        }
    }
    return true;
}

}  // namespace ts
