#include "content/ui_content.h"

#include "content/sprites.h"
#include "scenes/btn_manager.h"
#include "services/localization_service.h"

namespace ts::ui {

Place At(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot) { return {anchor, anchor, pivot, position, size}; }

Place Fill(Vec2 insetLow, Vec2 insetHigh) {
    Place p{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
    p.size = -(insetLow + insetHigh);
    p.position = (insetLow - insetHigh) * 0.5f;
    return p;
}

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

Image& MakePanelImage(World& world, Object* parent, std::string name, const Place& place, Color color, float radius) {
    Object& o = Node(world, parent, std::move(name), place);
    const Vec2 size = o.rect()->Size();
    return AddImage(o, color, RoundedRectSprite(E().resources, size, radius));
}

Text& MakeLabel(World& world, Object* parent, std::string name, const Place& place, const std::string& text,
                float fontSize, Color color, TextAlign align) {
    Object& o = Node(world, parent, std::move(name), place);
    auto& label = o.Add<Text>();
    label.SetText(text);
    label.fontSize = fontSize;
    label.color = color;
    label.alignment = align;
    if (!text.empty() && text.front() == '^') o.Add<LocalizedText>();
    return label;
}

std::shared_ptr<Sprite> Icon(const std::string& name) { return E().resources.LoadSprite(paths::ButtonSprite(name)); }

ButtonParts MakeButton(World& world, Object* parent, std::string name, const Place& place, const ButtonStyle& style) {
    ButtonParts parts;
    Object& root = Node(world, parent, std::move(name), place);
    parts.root = &root;
    const Vec2 size = root.rect()->Size();
    parts.background = &AddImage(root, style.fill, RoundedRectSprite(E().resources, size, style.radius), true);
    parts.button = &root.Add<Button>();
    parts.manager = &root.Add<BtnManager>();
    const bool both = !style.icon.empty() && !style.label.empty();
    if (!style.icon.empty()) {
        const float s = both ? (style.iconAbove ? size.y * 0.46f : size.y * 0.56f) : std::min(size.x, size.y) * 0.56f;
        Place iconPlace = At({0.5f, 0.5f}, {0, 0}, {s, s});
        if (both && style.iconAbove) iconPlace = At({0.5f, 1}, {0, -size.y * 0.36f}, {s, s});
        else if (both) iconPlace = At({0, 0.5f}, {size.y * 0.52f, 0}, {s, s});
        parts.icon = &MakeImage(world, &root, "Image", iconPlace, kInk, Icon(style.icon));
        parts.icon->preserveAspect = true;
    }
    if (!style.label.empty()) {
        Place labelPlace = Fill({24, 0}, {24, 0});
        if (both && style.iconAbove) labelPlace = {{0, 0}, {1, 0}, {0.5f, 0}, {0, size.y * 0.08f}, {-12, size.y * 0.36f}};
        else if (both) labelPlace = Fill({size.y * 0.95f, 0}, {28, 0});
        parts.label = &MakeLabel(world, &root, "Text", labelPlace, style.label, style.fontSize, style.labelColor);
        parts.label->bold = true;
    }
    return parts;
}

Object& MakeCanvas(World& world, std::string name, int sortOrder) {
    Object& o = world.Create(std::move(name));
    o.Add<RectTransform>().Stretch();
    o.Add<Canvas>().sortOrder = sortOrder;
    return o;
}

Object& MakeUiCamera(World& world, Color background) {
    Object& o = world.Create("Main Camera");
    auto& cam = o.Add<Camera>();
    cam.clearToSky = false;
    cam.backgroundColor = background;
    o.transform.SetLocalPosition({0, 0, -10});
    return o;
}

}  // namespace ts::ui
