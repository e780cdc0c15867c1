// The label markup: styled spans, tags shown as written when they are not markup, colour values.
#include "platform/engine/text_markup.h"

#include <gtest/gtest.h>

namespace ts::test {
namespace {

TEST(Markup, TagsSplitTheTextIntoStyledSpans) {
    TextStyle base;
    base.size = 40;
    // The space between the two tags is a span of its own in the base style, which makes five
    // spans in all.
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
    // A tag vanishes from the shown text only if its name and value are understood. When an
    // opening tag is refused, as with size=abc, its closing tag has no partner and stays too. An
    // opening tag that is never closed still counts as markup.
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
    // The stripped text cannot show styles, so the first case is parsed again. The letter a has
    // the outer colour and its own size, and b falls back to the default size of 40.
    const auto spans = ParseMarkup("<color=red><size=20>a</size>b</color>", TextStyle{});
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0].style.color, Color(1, 0, 0, 1));
    EXPECT_EQ(spans[0].style.size, 20);
    EXPECT_EQ(spans[1].style.color, Color(1, 0, 0, 1));
    EXPECT_EQ(spans[1].style.size, 40);
}

TEST(Markup, ColourValues) {
    EXPECT_EQ(ParseColorValue("yellow"), Color::Hex(0xffff00ff));
    // Capitals in a colour name make no difference.
    EXPECT_EQ(ParseColorValue("Red"), Color(1, 0, 0, 1));
    EXPECT_EQ(ParseColorValue("#00ff00"), Color(0, 1, 0, 1));
    EXPECT_EQ(ParseColorValue("#0000FF40"), Color::Hex(0x0000ff40));
    // Six or eight hex digits are accepted, while 0, 5, 7 and 10 are refused, as are other letters
    // and unknown names.
    for (const char* bad : {"", "#", "#12345", "#1234567", "#gg0000", "chartreuse2", "#00ff00ff00"})
        EXPECT_FALSE(ParseColorValue(bad).has_value()) << bad;
}

TEST(Markup, Utf8DecodingSurvivesBrokenBytes) {
    const std::string s = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\xC3";   // a é 中 😀 and a cut-off byte
    std::vector<char32_t> cps;
    // NextCodePoint moves i forward itself. It must do so on the cut-off byte as well, or this
    // loop would never end.
    for (size_t i = 0; i < s.size();) cps.push_back(NextCodePoint(s, i));
    EXPECT_EQ(cps, (std::vector<char32_t>{U'a', U'é', U'中', U'\U0001F600', 0xFFFD}));
    std::string back;
    for (char32_t c : {U'a', U'é', U'中', U'\U0001F600'}) AppendUtf8(back, c);
    // The replacement character was not encoded again, so the result is the input without its last
    // byte, 10 bytes of 11.
    EXPECT_EQ(back, s.substr(0, s.size() - 1));
}

}  // namespace
}  // namespace ts::test
