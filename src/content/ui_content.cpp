// The bricks of the scenes' interfaces: placed rectangles, images, labels and buttons.
#include "content/ui_content.h"

#include "content/sprites.h"
#include "menus/btn_manager.h"
#include "services/localization_service.h"

namespace ts::ui {

// Builds labels, buttons, a coin pill and a camera out of the engine builder's nodes. Each
// function creates its root under the given parent, hangs further parts on it and hands back
// references into the world's objects. MakeButton and MakeCoinPill both pass their text through
// MakeLabel, which adds LocalizedText when the first character is "^"; empty text is tested first
// because front() needs a character. Sizes of icons and insets are fractions of the height, so the
// parts keep their proportions.
Text& MakeLabel(World& world, Object* parent, std::string name, const Place& place, const std::string& text,
                float fontSize, Color color, TextAlign align) {
    Text& label = MakeText(world, parent, std::move(name), place, text, fontSize, color, align);
    if (!text.empty() && text.front() == '^') label.object().Add<LocalizedText>();
    return label;
}

std::shared_ptr<Sprite> Icon(const std::string& name) { return E().resources.LoadSprite(paths::ButtonSprite(name)); }

ButtonParts MakeButton(World& world, Object* parent, std::string name, const Place& place, const ButtonStyle& style) {
    ButtonParts parts;
    Object& root = Node(world, parent, std::move(name), place);
    parts.root = &root;
    // The size is read from the placed rectangle, so the node has to exist before the background
    // sprite and the icon can be measured.
    const Vec2 size = root.rect()->Size();
    parts.background = &AddImage(root, style.fill, RoundedRectSprite(E().resources, size, style.radius), true);
    parts.button = &root.Add<Button>();
    parts.button->disabledColor = kMuted;
    parts.manager = &root.Add<BtnManager>();
    const bool both = !style.icon.empty() && !style.label.empty();
    if (!style.icon.empty()) {
        // For a 400 by 100 button with the icon beside the label, the icon is 56 wide, set 52 from
        // the left, and the label starts at 95. An icon alone goes by the shorter side, so it also
        // fits a narrow button.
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

// Measures come from place.size.y, not from the laid-out rectangle, so the place must give a real
// height. At 100 the ends are rounded by 50, the icon is 80 and the number starts at 104.
Text& MakeCoinPill(World& world, Object* parent, std::string name, const Place& place, const std::string& initial) {
    Image& pill = MakeRoundedImage(world, parent, std::move(name), place, kSecondary, place.size.y * 0.5f);
    const float icon = place.size.y * 0.8f;
    MakeImage(world, &pill.object(), "CoinIcon", At({0, 0.5f}, {place.size.y * 0.54f, 0}, {icon, icon}), kInk, Icon("Coin"));
    Text& label = MakeLabel(world, &pill.object(), "CoinLabel", Fill({place.size.y * 1.04f, 0}, {28, 0}), initial,
                            place.size.y * 0.56f, kInk, TextAlign::MiddleRight);
    label.bold = true;
    return label;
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
