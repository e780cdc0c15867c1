// The services' templates: the message window.
#include "content/global_objects.h"

#include "build_settings/palette.h"
#include "platform/engine/engine.h"
#include "services/msg_window.h"

namespace ts {

namespace {

constexpr Color kShade = Color::Hex(palette::kShade);
constexpr Color kPanel = Color::Hex(palette::kWindow);
constexpr Color kBar = Color::Hex(palette::kGold);
constexpr Color kButton = Color::Hex(palette::kButtonBlue);
constexpr Color kDark = Color::Hex(palette::kInkDark);
constexpr Color kInk = Color::Hex(palette::kInk);

Object& Ui(World& world, const char* name, Object* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 position, Vec2 size) {
    Object& o = world.Create(name, parent);
    auto& r = o.Add<RectTransform>();
    r.SetAnchors(anchorMin, anchorMax);
    r.anchoredPosition = position;
    r.sizeDelta = size;
    return o;
}

Text& Label(Object& o, float size, Color color) {
    auto& t = o.Add<Text>();
    t.fontSize = size;
    t.color = color;
    return t;
}

// Children in this order on purpose: the message text is the first text of the window.
Object& BuildMsgWindow(World& world) {
    Object& root = world.Create("MsgWindow");
    root.Add<RectTransform>().Stretch();
    root.Add<Canvas>().sortOrder = 20000;
    Object& bg = Ui(world, "Bg", &root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    bg.Add<Image>().color = kShade;
    bg.Add<Button>();   // a tap beside the panel: closes a window without a button
    Object& panel = Ui(world, "Panel", &root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {860, 520});
    auto& panelImage = panel.Add<Image>();
    panelImage.color = kPanel;
    panelImage.raycastTarget = false;   // a tap on the panel reaches the background
    Label(Ui(world, "Message", &panel, {0, 0}, {1, 1}, {0, 10}, {-80, -200}), 40, kInk);

    Object& bar = Ui(world, "TitleBg", &root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 225}, {860, 90});
    bar.Add<Image>().color = kBar;
    Label(Ui(world, "Title", &bar, {0, 0}, {1, 1}, {0, 0}, {-40, 0}), 44, kDark).bold = true;

    Object& button = Ui(world, "Button", &root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -190}, {380, 100});
    button.Add<Image>().color = kButton;
    button.Add<Button>();
    Label(Ui(world, "Text", &button, {0, 0}, {1, 1}, {0, 0}, {0, 0}), 42, kInk);

    root.Add<MsgWindow>();
    return root;
}

}  // namespace

void RegisterServicesContent(Resources& resources) {
    resources.AddPrefab(MsgWindow::kPrefabPath, Prefab{BuildMsgWindow});
}

}  // namespace ts
