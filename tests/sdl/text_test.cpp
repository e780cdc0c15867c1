// The text layout (fonts through fontconfig, no window needed).
#include "platform/engine/text_markup.h"
#include "platform/sdl/font_set.h"
#include "platform/gl/text_layout.h"

#include <gtest/gtest.h>

namespace ts::test {
namespace {

class Layout : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        if (!fonts.Open(error)) GTEST_SKIP() << error;
    }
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
    const TextBlock wrapped = Lay("tap to reverse the spin", true, static_cast<float>(one.width) * 0.45f);
    EXPECT_GE(wrapped.lines, 3);
    EXPECT_LE(wrapped.width, static_cast<int>(static_cast<float>(one.width) * 0.45f));
    EXPECT_GT(wrapped.height, one.height * 2);
    const TextBlock word = Lay("unbreakable", true, 10);
    EXPECT_EQ(word.lines, 1) << "a word wider than the line overflows rather than vanish";
    EXPECT_EQ(Lay("a\nb\n\nc", true, 1000).lines, 4);
}

TEST_F(Layout, CjkBreaksBetweenCharactersAndUsesItsFace) {
    if (!fonts.HasCjk()) GTEST_SKIP() << "no CJK font";
    const TextBlock one = Lay("点击球体开始游戏", false, 0);
    const TextBlock wrapped = Lay("点击球体开始游戏", true, static_cast<float>(one.width) / 2 + 1);
    EXPECT_EQ(wrapped.lines, 2);
    const SizedFont* cjk = fonts.Sized(FontFace::Cjk, 20, false, false);
    for (const auto& run : wrapped.runs) EXPECT_EQ(run.font, cjk);
    const TextBlock mixed = Lay("Level 点击", false, 0);
    ASSERT_EQ(mixed.runs.size(), 2u) << "one run per face";
    EXPECT_EQ(mixed.runs[0].text, "Level ");
    EXPECT_LT(mixed.runs[0].x, mixed.runs[1].x);
}

TEST_F(Layout, LinesAlignInsideTheBlock) {
    const std::string text = "a much longer first line\nshort";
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
    EXPECT_EQ(b.runs[1].font->Metrics().height, TTF_FontHeight(fonts.Get(FontFace::Latin, 40, false, false)));
    EXPECT_GE(b.height, b.runs[1].font->Metrics().height);
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(TextLayout::Rasterize(b, 2, px, w, h));
    EXPECT_EQ(w, b.width + 4);
    int red = 0;
    for (size_t i = 0; i < px.size(); i += 4)
        if (px[i + 3] > 200 && px[i] > 200 && px[i + 1] < 50) ++red;
    EXPECT_GT(red, 50) << "the tagged run is drawn in its colour";
    EXPECT_FALSE(TextLayout::Rasterize(Lay("", false, 0), 2, px, w, h));
}

}  // namespace
}  // namespace ts::test
