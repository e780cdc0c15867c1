// The text layout (fonts through fontconfig, no window needed).
#include "platform/engine/text_markup.h"
#include "platform/sdl/font_set.h"
#include "platform/gl/text_layout.h"
#include "support/window/test_fonts.h"

#include <gtest/gtest.h>

namespace ts::test {
namespace {

// Opens the test fonts before each test. The ASSERT in SetUp keeps the test body from running when
// they can't be opened.
class Layout : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(OpenTestFonts(fonts));
    }
    // Parses the markup and lays it out in one step. The request only points at the local spans
    // vector, so Build has to finish before this returns; the runs that come back point at fonts
    // held by the fixture.
    TextBlock Lay(std::string_view text, bool wrap, float maxWidth, TextAlign align = TextAlign::UpperLeft, float size = 20) {
        TextLayoutRequest r;
        r.base.size = size;
        const std::vector<TextSpan> spans = ParseMarkup(text, r.base);
        r.spans = &spans;
        r.wrap = wrap;
        r.maxWidth = maxWidth;
        r.alignment = align;
        return TextLayout(fonts).Build(r);
    }
    FontSet fonts;
};

TEST_F(Layout, WrapsAtSpacesInsideTheWidthAndKeepsLongWordsWhole) {
    const TextBlock one = Lay("tap to reverse the spin", false, 0);
    EXPECT_EQ(one.lines, 1);
    // Two lines at 45% cover only about 90% of the text, so at least three are expected.
    const TextBlock wrapped = Lay("tap to reverse the spin", true, static_cast<float>(one.width) * 0.45f);
    EXPECT_GE(wrapped.lines, 3);
    EXPECT_LE(wrapped.width, static_cast<int>(static_cast<float>(one.width) * 0.45f));
    EXPECT_GT(wrapped.height, one.height * 2);
    const TextBlock word = Lay("unbreakable", true, 10);
    EXPECT_EQ(word.lines, 1) << "a word wider than the line overflows rather than vanish";
    EXPECT_EQ(Lay("a\nb\n\nc", true, 1000).lines, 4);
}

TEST_F(Layout, CjkBreaksBetweenCharactersAndUsesItsFace) {
    ASSERT_TRUE(HasTestCjkFont(fonts));
    const TextBlock one = Lay("点击球体开始游戏", false, 0);
    // Eight characters of one width: half the line holds four, and the extra pixel absorbs
    // rounding that could otherwise push the fourth down and make a third line.
    const TextBlock wrapped = Lay("点击球体开始游戏", true, static_cast<float>(one.width) / 2 + 1);
    EXPECT_EQ(wrapped.lines, 2);
    // Compared by address, so this relies on the font set handing out the same object for the same
    // face, size and style.
    const SizedFont* cjk = fonts.Sized(FontFace::Cjk, 20, false, false);
    for (const auto& run : wrapped.runs) EXPECT_EQ(run.font, cjk);
    const TextBlock mixed = Lay("Level 点击", false, 0);
    ASSERT_EQ(mixed.runs.size(), 2u) << "one run per face";
    EXPECT_EQ(mixed.runs[0].text, "Level ");
    EXPECT_LT(mixed.runs[0].x, mixed.runs[1].x);
}

std::string Joined(const TextBlock& b) {
    std::string text;
    for (const PlacedRun& run : b.runs) text += run.text;
    return text;
}

// A one-line label with an ellipsis keeps the longest start that fits with "…" after it.
TEST_F(Layout, AnEllipsisCutsALineToTheWidthAndLeavesWhatFitsAlone) {
    const std::string name = "#Bartholomew Wolfgang..";
    const int full = Lay(name, false, 0).width;
    // Same steps as Lay, but with the ellipsis on and wrapping off, so maxWidth shortens the line
    // instead of breaking it.
    auto cut = [&](std::string_view text, float width) {
        TextLayoutRequest r;
        r.base.size = 20;
        const std::vector<TextSpan> spans = ParseMarkup(text, r.base);
        r.spans = &spans;
        r.wrap = false;
        r.maxWidth = width;
        r.ellipsis = true;
        return TextLayout(fonts).Build(r);
    };
    const std::string ellipsis = "\xE2\x80\xA6";
    for (const float share : {0.9f, 0.6f, 0.3f}) {
        SCOPED_TRACE(share);
        const float width = static_cast<float>(full) * share;
        const TextBlock b = cut(name, width);
        const std::string shown = Joined(b);
        EXPECT_LE(b.width, static_cast<int>(width));
        ASSERT_GE(shown.size(), ellipsis.size());
        EXPECT_EQ(shown.substr(shown.size() - ellipsis.size()), ellipsis);
        const std::string kept = shown.substr(0, shown.size() - ellipsis.size());
        // rfind from position 0 can only match at the very start, which makes it a prefix test.
        EXPECT_EQ(name.rfind(kept, 0), 0u) << shown << ": the start of the name";
        EXPECT_NE(kept.back(), ' ') << "no space is left before the ellipsis";
        // One character more (past the spaces the cut dropped) would not have fitted.
        const size_t next = name.find_first_not_of(' ', kept.size());
        // The name is plain ASCII, so one byte more is one character more. Being too wide with it
        // proves that the cut kept the longest start, not just some start that fits.
        const std::string longer = name.substr(0, next + 1) + ellipsis;
        EXPECT_GT(Lay(longer, false, 0).width, static_cast<int>(width)) << longer;
    }
    EXPECT_EQ(Joined(cut(name, static_cast<float>(full))), name) << "a name that fits stays whole";
    EXPECT_EQ(Joined(cut(name, 1)), ellipsis) << "nothing fits: the ellipsis alone";
    // The width of "Ann Wolf" puts the cut inside the red span: the first run stays whole and the
    // ellipsis joins the second, taking its colour.
    const TextBlock styled = cut("Ann <color=red>Wolfgang</color>", static_cast<float>(Lay("Ann Wolf", false, 0).width));
    ASSERT_EQ(styled.runs.size(), 2u) << "each kept span keeps its style";
    EXPECT_EQ(styled.runs[1].color, Color(1, 0, 0, 1));
    EXPECT_EQ(styled.runs[1].text.substr(styled.runs[1].text.size() - ellipsis.size()), ellipsis);
    ASSERT_TRUE(HasTestCjkFont(fonts));
    // Half the width is room for four of the eight characters. The ellipsis uses part of it, so
    // only the first two are required to survive.
    const TextBlock cjk = cut("点击球体开始游戏", static_cast<float>(Lay("点击球体开始游戏", false, 0).width) / 2);
    EXPECT_EQ(Joined(cjk).rfind("点击", 0), 0u) << Joined(cjk);
    EXPECT_LE(cjk.width, Lay("点击球体开始游戏", false, 0).width / 2);
}

TEST_F(Layout, LinesAlignInsideTheBlock) {
    const std::string text = "a much longer first line\nshort";
    // The second value counts halves of the spare room to the left of the short line: with 30
    // pixels spare it starts at 0, 15 or 30. The tolerance of 1 covers the integer halving of an
    // odd room.
    for (auto [align, expect] : {std::pair{TextAlign::UpperLeft, 0}, std::pair{TextAlign::MiddleCenter, 1},
                                 std::pair{TextAlign::LowerRight, 2}}) {
        const TextBlock b = Lay(text, false, 0, align);
        ASSERT_EQ(b.runs.size(), 2u);
        const PlacedRun& shortRun = b.runs[1];
        const int room = b.width - shortRun.font->Width(shortRun.text);
        EXPECT_NEAR(shortRun.x, expect * room / 2, 1) << static_cast<int>(align);
    }
}

TEST_F(Layout, SizeAndColourTagsReachTheRuns) {
    const TextBlock b = Lay("x <size=40><color=red>BIG</color></size>", false, 0);
    ASSERT_EQ(b.runs.size(), 2u);
    EXPECT_EQ(b.runs[1].color, Color(1, 0, 0, 1));
    // Checked against SDL_ttf's own height for the same face at size 40, so the size tag must have
    // reached the font itself.
    EXPECT_EQ(b.runs[1].font->Metrics().height, TTF_FontHeight(fonts.Get(FontFace::Latin, 40, false, false)));
    EXPECT_GE(b.height, b.runs[1].font->Metrics().height);
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    // The 2 is a margin on each side, hence a picture 4 pixels wider than the block.
    ASSERT_TRUE(TextLayout::Rasterize(b, 2, px, w, h));
    EXPECT_EQ(w, b.width + 4);
    int red = 0;
    // Four bytes a pixel with alpha last. Only nearly opaque, strongly red pixels count, so soft
    // glyph edges are left out.
    for (size_t i = 0; i < px.size(); i += 4)
        if (px[i + 3] > 200 && px[i] > 200 && px[i + 1] < 50) ++red;
    EXPECT_GT(red, 50) << "the tagged run is drawn in its colour";
    EXPECT_FALSE(TextLayout::Rasterize(Lay("", false, 0), 2, px, w, h));
}


TEST_F(Layout, EveryRunIsDrawnInsideTheBlockAtEverySize) {
    // Words measured one by one add up to less than their line drawn whole: the block (and so
    // the label's texture) must still hold the line's last glyph.
    for (float size : {11.f, 14.f, 20.f, 27.f}) {
        const TextBlock b = Lay("DejaVu Sans (Bitstream Vera licence)\nNoto Sans CJK (SIL OFL 1.1)", false, 0, TextAlign::MiddleRight, size);
        ASSERT_EQ(b.runs.size(), 2u);
        for (const auto& run : b.runs) EXPECT_EQ(run.x + run.font->Width(run.text), b.width) << size << ": right-aligned " << run.text;
    }
}


TEST_F(Layout, ALabelTooLargeForItsBoxShrinksButNotPastItsFloor) {
    TextLayoutRequest r;
    r.base.size = 40;
    const std::vector<TextSpan> spans = ParseMarkup("Присоединиться к комнате", r.base);
    r.spans = &spans;
    r.wrap = true;
    const TextBlock whole = TextLayout(fonts).Build(r);
    struct Case { float boxShare; float floor; bool fits; };
    // The box is as tall as the unshrunk label. At 1.2 nothing has to shrink, and at 0.75 a scale
    // between the floor and 1 is enough. At 0.3 even the floor of 0.6 leaves the text too big, so
    // the scale stops there and the box overflows.
    for (const Case c : {Case{1.2f, 0.6f, true}, Case{0.75f, 0.6f, true}, Case{0.3f, 0.6f, false}}) {
        const Vec2 box{static_cast<float>(whole.width) * c.boxShare, static_cast<float>(whole.height)};
        r.maxWidth = box.x;
        float scale = 0;
        const TextBlock fitted = TextLayout(fonts).BuildFitting(r, box, c.floor, &scale);
        EXPECT_GE(scale, c.floor) << c.boxShare;
        EXPECT_LE(scale, 1) << c.boxShare;
        EXPECT_EQ(fitted.width <= box.x + 1 && fitted.height <= box.y + 1, c.fits) << c.boxShare;
        if (c.boxShare >= 1) { EXPECT_EQ(scale, 1) << "a label that fits keeps its size"; }
        if (!c.fits) { EXPECT_EQ(scale, c.floor) << "smaller than the floor reads badly"; }
    }
}

// A font where every Latin character is 10 pixels wide and every CJK one 20, so where a line
// breaks follows from the rules alone.
class FixedWidthFont : public SizedFont {
public:
    FontMetrics Metrics() const override { return {16, 24, 20}; }
    int Width(const std::string& utf8) const override {
        int w = 0;
        // NextCodePoint moves i forward itself, so the loop has no step of its own. "あa" gives 20
        // + 10 = 30.
        for (size_t i = 0; i < utf8.size();) w += IsCjkCodePoint(NextCodePoint(utf8, i)) ? 20 : 10;
        return w;
    }
    bool Draw(const std::string&, std::vector<uint8_t>&, int&, int&) const override { return false; }
};

// Hands out one font whatever face, size or style is asked for. FaceFor still tells CJK from
// Latin, so a line of mixed text can still consist of several runs.
class FixedWidthFonts : public FontSource {
public:
    bool Open(std::string&) override { return true; }
    FontFace FaceFor(char32_t cp) const override { return IsCjkCodePoint(cp) ? FontFace::Cjk : FontFace::Latin; }
    const SizedFont* Sized(FontFace, int, bool, bool) override { return &font_; }
    size_t OpenCount() const override { return 1; }
    void CloseSizes() override {}

private:
    FixedWidthFont font_;
};

// Rebuilds the lines from the runs: a change of baseline starts a new one, so runs of different
// faces on one line are joined. The -1 makes the first run open a line. A line with no runs leaves
// no entry.
std::vector<std::string> LinesOf(const TextBlock& b) {
    std::vector<std::string> lines;
    int baseline = -1;
    for (const PlacedRun& run : b.runs) {
        if (run.baseline != baseline) lines.emplace_back();
        baseline = run.baseline;
        lines.back() += run.text;
    }
    return lines;
}

// Closing punctuation, small kana and the long mark never start a line, an opening bracket never
// ends one; Latin text keeps breaking at its spaces.
TEST(LineBreakRules, PunctuationStaysWithItsNeighbour) {
    struct Case { const char* language; const char* text; float width; std::vector<std::string> lines; };
    // A width of 60 holds three CJK characters or six Latin ones. In the first row "あいう" fills it
    // exactly, but the full stop may not start a line, so う moves down with it. The rule beats the
    // width: neither small kana in "ちょっ" may start a line, so its 60 pixels stay together in a
    // width of 40. In the EN row "tap to" is exactly 60, and the space at the break is dropped.
    const Case cases[] = {
        {"JP full stop", "あいう。えお", 60, {"あい", "う。え", "お"}},
        {"JP two-player rules", "プレイします。@点差", 120, {"プレイしま", "す。@点差"}},
        {"JP small kana, long mark", "ちょっとゲーム", 40, {"ちょっ", "と", "ゲー", "ム"}},
        {"JP exclamation", "勝ち！", 40, {"勝", "ち！"}},
        {"ZH comma", "你好，世界", 40, {"你", "好，", "世界"}},
        {"ZH_TW brackets", "請按「開始」", 60, {"請按", "「開", "始」"}},
        {"ZH_TW ideographic comma", "點擊、轉向", 40, {"點", "擊、", "轉向"}},
        {"KO full stop", "시작하세.", 80, {"시작하", "세."}},
        {"KO spaces", "공을 누르세요", 100, {"공을 누르", "세요"}},
        {"EN", "tap to start", 60, {"tap to", "start"}},
    };
    FixedWidthFonts fonts;
    for (const Case& c : cases) {
        TextLayoutRequest r;
        r.base.size = 20;
        const std::vector<TextSpan> spans = ParseMarkup(c.text, r.base);
        r.spans = &spans;
        r.wrap = true;
        r.maxWidth = c.width;
        EXPECT_EQ(LinesOf(TextLayout(fonts).Build(r)), c.lines) << c.language << ": " << c.text;
    }
}

}  // namespace
}  // namespace ts::test
