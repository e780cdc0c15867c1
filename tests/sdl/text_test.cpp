// The label markup and the text layout (fonts through fontconfig, no window needed).
#include "platform/sdl/font_set.h"
#include "platform/sdl/text_layout.h"
#include "platform/sdl/text_markup.h"

#include <gtest/gtest.h>

namespace ts::test {
namespace {

TEST(Markup, TagsSplitTheTextIntoStyledSpans) {
    TextStyle base;
    base.size = 40;
    const auto spans = ParseMarkup("Best <size=60>12</size> <color=#ff000080>new</color>!", base);
    ASSERT_EQ(spans.size(), 5u);
    EXPECT_EQ(spans[0].text, "Best ");
    EXPECT_EQ(spans[1].text, "12");
    EXPECT_EQ(spans[1].style.size, 60);
    EXPECT_EQ(spans[2].text, " ");
    EXPECT_EQ(spans[2].style.size, 40) << "a closed tag gives back the outer style";
    EXPECT_EQ(spans[3].style.color, Color::Hex(0xff000080));
    EXPECT_EQ(spans[4].text, "!");
}

TEST(Markup, NestedTagsStackAndUnknownOrUnmatchedTagsStayAsText) {
    const struct { const char* in; const char* shown; } cases[] = {
        {"<color=red><size=20>a</size>b</color>", "ab"},
        {"<b>bold</b> <i>it</i>", "bold it"},
        {"1 < 2 > 0", "1 < 2 > 0"},
        {"<blink>x</blink>", "<blink>x</blink>"},
        {"a</color>b", "a</color>b"},
        {"<size=abc>x</size>", "<size=abc>x</size>"},
        {"<color=nocolor>x</color>", "<color=nocolor>x</color>"},
        {"<size=30>open", "open"},
        {"<color=red>a</size>b</color>", "a</size>b"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(StripMarkup(c.in), c.shown) << c.in;
    const auto spans = ParseMarkup("<color=red><size=20>a</size>b</color>", TextStyle{});
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0].style.color, Color(1, 0, 0, 1));
    EXPECT_EQ(spans[0].style.size, 20);
    EXPECT_EQ(spans[1].style.color, Color(1, 0, 0, 1));
    EXPECT_EQ(spans[1].style.size, 40);
}

TEST(Markup, ColourValues) {
    EXPECT_EQ(ParseColorValue("yellow"), Color::Hex(0xffff00ff));
    EXPECT_EQ(ParseColorValue("Red"), Color(1, 0, 0, 1));
    EXPECT_EQ(ParseColorValue("#00ff00"), Color(0, 1, 0, 1));
    EXPECT_EQ(ParseColorValue("#0000FF40"), Color::Hex(0x0000ff40));
    for (const char* bad : {"", "#", "#12345", "#1234567", "#gg0000", "chartreuse2", "#00ff00ff00"})
        EXPECT_FALSE(ParseColorValue(bad).has_value()) << bad;
}

TEST(Markup, Utf8DecodingSurvivesBrokenBytes) {
    const std::string s = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\xC3";   // a é 中 😀 and a cut-off byte
    std::vector<char32_t> cps;
    for (size_t i = 0; i < s.size();) cps.push_back(NextCodePoint(s, i));
    EXPECT_EQ(cps, (std::vector<char32_t>{U'a', U'é', U'中', U'\U0001F600', 0xFFFD}));
    std::string back;
    for (char32_t c : {U'a', U'é', U'中', U'\U0001F600'}) AppendUtf8(back, c);
    EXPECT_EQ(back, s.substr(0, s.size() - 1));
}

class Layout : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        if (!fonts.Open(error)) GTEST_SKIP() << error;
    }
    TextBlock Lay(std::string_view text, bool wrap, float maxWidth, TextAlign align = TextAlign::UpperLeft, float size = 20) {
        TextLayoutRequest r;
        r.markup = text;
        r.base.size = size;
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
    TTF_Font* cjk = fonts.Get(FontFace::Cjk, 20, false, false);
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
        int w = 0, h = 0;
        TTF_SizeUTF8(shortRun.font, shortRun.text.c_str(), &w, &h);
        const int room = b.width - w;
        EXPECT_NEAR(shortRun.x, expect * room / 2, 1) << static_cast<int>(align);
    }
}

TEST_F(Layout, SizeAndColourTagsReachTheRuns) {
    const TextBlock b = Lay("x <size=40><color=red>BIG</color></size>", false, 0);
    ASSERT_EQ(b.runs.size(), 2u);
    EXPECT_EQ(b.runs[1].color, Color(1, 0, 0, 1));
    EXPECT_EQ(TTF_FontHeight(b.runs[1].font), TTF_FontHeight(fonts.Get(FontFace::Latin, 40, false, false)));
    EXPECT_GE(b.height, TTF_FontHeight(b.runs[1].font));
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
