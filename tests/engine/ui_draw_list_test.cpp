// The UI draw list every backend draws from, built from a headless world: what is listed, in
// what order, with which tint, shape and parsed text.
#include "platform/engine/engine.h"
#include "platform/engine/ui_draw_list.h"
#include "support/game_fixture.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace ts {
namespace {

// Builds canvases and elements in the engine's world and turns the finished draw list into names
// that a test can compare. An image is traced back to its object by colour, so each tinted object
// in a test needs a colour of its own.
class UiDrawListTest : public test::GameTest {
protected:
    Object& MakeCanvas(const char* name, int sortOrder) {
        Object& o = engine().world.Create(name);
        o.Add<Canvas>().sortOrder = sortOrder;
        // The canvas gets its rectangle by hand, as wide as the canvas units go and as high as the
        // current screen makes it.
        o.Add<RectTransform>().sizeDelta = {kCanvasWidth, engine().screen.CanvasHeight()};
        return o;
    }
    Object& MakeElement(const char* name, Object& parent, Vec2 size = {100, 100}) {
        Object& o = engine().world.Create(name, &parent);
        o.Add<RectTransform>().sizeDelta = size;
        return o;
    }
    // Which objects the list shows, in its order; labels marked with their text.
    std::vector<std::string> Listed() {
        // The list is built anew on each call, so a test can change the world and ask again.
        list.Build(engine().world);
        std::vector<std::string> names;
        for (const UiDrawItem& item : list.Items())
            names.push_back(item.kind == UiDrawItem::Kind::Label ? "text:" + item.text->GetText() : Name(item));
        return names;
    }
    std::string Name(const UiDrawItem& image) const {
        // The colours must match exactly and the first match wins. An image whose colour the list
        // has altered, for example by a button's tint, comes out as untinted.
        for (const auto& [object, colour] : tints)
            if (colour == image.color) return object;
        return "untinted";
    }
    Image& Tinted(Object& o, Color c) {
        auto& img = o.Add<Image>();
        img.color = c;
        // The colour is noted as a copy, so changing the image's colour afterwards would break the
        // link to its name.
        tints.emplace_back(o.name, c);
        return img;
    }
    UiDrawList list;
    std::vector<std::pair<std::string, Color>> tints;
};

TEST_F(UiDrawListTest, CanvasesByOrderThenTheHierarchyLeavingOutWhatIsHidden) {
    // The canvas with the higher order is made first, so a list in order of creation would put
    // overlay at the front and fail.
    Object& top = MakeCanvas("top", 5);
    Object& bottom = MakeCanvas("bottom", 1);
    Object& parent = MakeElement("parent", bottom);
    Tinted(parent, Color(1, 0, 0, 1));
    Object& child = MakeElement("child", parent);
    Tinted(child, Color(0, 1, 0, 1));
    // One object with both an image and a label gives two items, and the image must come first so
    // that the text lies over it.
    child.Add<Text>().SetText("label");
    Object& overlay = MakeElement("overlay", top);
    Tinted(overlay, Color(0, 0, 1, 1));
    Object& squashed = MakeElement("squashed", bottom);
    Tinted(squashed, Color(1, 1, 0, 1));
    // A zero on a single axis is enough to leave no area, although the other two stay at 1.
    squashed.transform.SetLocalScale({1, 0, 1});
    Object& off = MakeElement("off", bottom);
    Tinted(off, Color(0, 1, 1, 1));
    off.SetActive(false);
    Object& clear = MakeElement("clear", bottom);
    // Active and of full size, but its alpha is 0, so it must be left out as well.
    Tinted(clear, Color(1, 0, 1, 0));
    MakeElement("silent", bottom).Add<Text>().SetText("");

    EXPECT_EQ(Listed(), (std::vector<std::string>{"parent", "child", "text:label", "overlay"}));
    EXPECT_EQ(list.CanvasCount(), 2u);
    // The parent's zero scale takes away its own image, the child's image and the child's label,
    // while the other canvas is not affected.
    parent.transform.SetLocalScale({0, 1, 1});
    EXPECT_EQ(Listed(), (std::vector<std::string>{"overlay"})) << "scale 0 hides the children too";
}

TEST_F(UiDrawListTest, AnImageCarriesItsButtonTintSpriteRegionAndFilledShape) {
    Object& canvas = MakeCanvas("canvas", 0);
    Object& o = MakeElement("button", canvas, {200, 100});
    auto& img = o.Add<Image>();
    // White leaves the button's colour unmixed, so the item must show exactly the pressed colour.
    img.color = Color(1, 1, 1, 1);
    img.fillMethod = FillMethod::Horizontal;
    img.fillAmount = 0.25f;
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = std::make_shared<Texture>();
    sprite->texture->width = 64;
    sprite->texture->height = 32;
    // In a texture of 64 by 32 this becomes 16/64 = 0.25, 8/32 = 0.25, 32/64 = 0.5 and 16/32 =
    // 0.5.
    sprite->region = {16, 8, 32, 16};
    img.sprite = sprite;
    auto& b = o.Add<Button>();
    b.pressed = true;
    b.pressedColor = Color(0.5f, 0.5f, 0.5f, 1);

    list.Build(engine().world);
    ASSERT_EQ(list.Items().size(), 1u);
    const UiDrawItem& item = list.Items()[0];
    EXPECT_EQ(item.color, Color(0.5f, 0.5f, 0.5f, 1)) << "the pressed state tints the image";
    EXPECT_EQ(item.sprite, sprite.get());
    EXPECT_EQ(Vec4(item.uv.x, item.uv.y, item.uv.width, item.uv.height), Vec4(0.25f, 0.25f, 0.5f, 0.5f))
        << "the sprite's region in texture coordinates";
    // The shape lives in a unit square, so a quarter fill has an area of 0.25 whatever the size of
    // the button. The 200 by 100 is found in the lengths of the placement's axes.
    float area = 0;
    const auto shape = list.Shape(item);
    ASSERT_EQ(shape.size() % 3, 0u);
    for (size_t i = 0; i < shape.size(); i += 3) {
        const Vec2 u = shape[i + 1] - shape[i], v = shape[i + 2] - shape[i];
        // Half the cross product of two edges is the triangle's area, and the absolute value makes
        // the winding irrelevant.
        area += std::fabs(u.x * v.y - u.y * v.x) * 0.5f;
    }
    EXPECT_NEAR(area, 0.25f, 1e-5f);
    EXPECT_NEAR(glm::length(item.place.xAxis), 200, 1e-3f);
    EXPECT_NEAR(glm::length(item.place.yAxis), 100, 1e-3f);

    b.interactable = false;
    img.fillAmount = 0;
    list.Build(engine().world);
    EXPECT_TRUE(list.Items().empty()) << "an image with nothing filled is not listed";
}

TEST_F(UiDrawListTest, ALabelCarriesItsMarkupParsedFromItsOwnStyle) {
    Object& canvas = MakeCanvas("canvas", 0);
    auto& text = MakeElement("label", canvas, {300, 80}).Add<Text>();
    text.fontSize = 30;
    text.color = Color(0, 0, 1, 0.5f);
    text.SetText("Best <size=60>12</size>");
    list.Build(engine().world);
    ASSERT_EQ(list.Items().size(), 1u);
    // This refers into the list as it now stands, so the item is fetched again after the next
    // Build.
    const UiDrawItem& item = list.Items()[0];
    ASSERT_NE(item.spans, nullptr);
    ASSERT_EQ(item.spans->size(), 2u);
    EXPECT_EQ((*item.spans)[0].text, "Best ");
    // Text outside the tag takes the label's own size of 30, not the default that a bare TextStyle
    // has.
    EXPECT_EQ((*item.spans)[0].style.size, 30);
    EXPECT_EQ((*item.spans)[0].style.color, Color(0, 0, 1, 1)) << "alpha is the draw's, not the text's";
    EXPECT_EQ((*item.spans)[1].style.size, 60);
    // The label's alpha of 0.5 travels in the item's colour, while its spans are opaque.
    EXPECT_EQ(item.color.a, 0.5f);
    EXPECT_EQ(item.rectSize, Vec2(300, 80));

    text.color = Color(1, 0, 0, 1);
    // The old and the new text both give two spans, so the count could not reveal a stale parse.
    // The colours below do: green from the tag for x, and the label's new red for y.
    text.SetText("<color=#00ff00>x</color>y");
    list.Build(engine().world);
    ASSERT_EQ(list.Items()[0].spans->size(), 2u) << "a new text or colour is parsed again";
    EXPECT_EQ((*list.Items()[0].spans)[0].style.color, Color(0, 1, 0, 1));
    EXPECT_EQ((*list.Items()[0].spans)[1].style.color, Color(1, 0, 0, 1));
}

}  // namespace
}  // namespace ts
