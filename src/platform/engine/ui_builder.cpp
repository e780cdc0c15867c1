// Building interface trees in code: placed rectangles, images, labels, buttons and canvases.
#include "platform/engine/ui_builder.h"

#include "platform/engine/engine.h"
#include "platform/engine/ui_shapes.h"

namespace ts::ui {

Place At(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot) { return {anchor, anchor, pivot, position, size}; }

// With anchors at 0 and 1 the size is an amount added to the parent's, so insets make it negative.
// The position moves by half their difference to keep the edges apart: insets of 24 low and 0 high
// give size -24 and position 12, so the low edge moves in by 24 and the high edge stays.
Place Fill(Vec2 insetLow, Vec2 insetHigh) {
    Place p{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
    p.size = -(insetLow + insetHigh);
    p.position = (insetLow - insetHigh) * 0.5f;
    return p;
}

// Both vertical anchors are equal, so `height` is absolute, while the width is relative to the
// parent: an insetX of 20 gives -40, which is 20 off each side.
Place Band(float anchorY, float y, float height, float insetX) {
    return {{0, anchorY}, {1, anchorY}, {0.5f, 0.5f}, {0, y}, {-2 * insetX, height}};
}

Object& Node(World& world, Object* parent, std::string name, const Place& place) {
    Object& o = world.Create(std::move(name), parent);
    auto& r = o.Add<RectTransform>();
    r.SetAnchors(place.anchorMin, place.anchorMax);
    r.pivot = place.pivot;
    r.anchoredPosition = place.position;
    r.sizeDelta = place.size;
    return o;
}

Image& AddImage(Object& o, Color color, std::shared_ptr<Sprite> sprite, bool raycast) {
    auto& image = o.Add<Image>();
    image.color = color;
    image.sprite = std::move(sprite);
    image.raycastTarget = raycast;
    return image;
}

Image& MakeImage(World& world, Object* parent, std::string name, const Place& place, Color color,
                 std::shared_ptr<Sprite> sprite) {
    return AddImage(Node(world, parent, std::move(name), place), color, std::move(sprite));
}

Image& MakeRoundedImage(World& world, Object* parent, std::string name, const Place& place, Color color, float radius) {
    Object& o = Node(world, parent, std::move(name), place);
    // The size can only be read once the node is placed under its parent, since a stretched place
    // gets its size from there. The sprite is picked once, for this size; a later resize does not
    // pick another.
    const Vec2 size = o.rect()->Size();
    return AddImage(o, color, RoundedRectSprite(Engine::Get().resources, size, radius));
}

Text& MakeText(World& world, Object* parent, std::string name, const Place& place, const std::string& text,
               float fontSize, Color color, TextAlign align) {
    Object& o = Node(world, parent, std::move(name), place);
    auto& label = o.Add<Text>();
    label.SetText(text);
    label.fontSize = fontSize;
    // A label of size 40 may shrink to 24.
    label.minFontSize = fontSize * kShrinkFloor;
    label.color = color;
    label.alignment = align;
    return label;
}

Button& MakeTextButton(World& world, Object* parent, std::string name, const Place& place, Color fill,
                       const std::string& label, float fontSize, float radius) {
    Image& body = MakeRoundedImage(world, parent, std::move(name), place, fill, radius);
    // AddImage leaves raycasts off by default, so the body has to turn them on to receive
    // pointers.
    body.raycastTarget = true;
    MakeText(world, &body.object(), "Text", Fill({24, 0}, {24, 0}), label, fontSize).bold = true;
    // The button sits on the same object as the image because the draw list looks for it there
    // when it tints the image.
    return body.object().Add<Button>();
}

Object& MakeCanvas(World& world, std::string name, int sortOrder) {
    Object& o = world.Create(std::move(name));
    o.Add<RectTransform>().Stretch();
    o.Add<Canvas>().sortOrder = sortOrder;
    return o;
}

}  // namespace ts::ui
