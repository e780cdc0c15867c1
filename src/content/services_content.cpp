// The services' templates: the message window, a card like the game's other panels.
#include "content/global_objects.h"

#include "content/ui_content.h"
#include "menus/btn_manager.h"
#include "services/msg_window.h"

namespace ts {

using namespace ui;

namespace {

constexpr Vec2 kCardSize{860, 680};
constexpr float kCardRadius = 48;
constexpr float kTitleHeight = 120;
constexpr float kButtonHeight = 110;

// Children in this order on purpose: the message text is the first text of the window, and the
// title, button and closer are drawn over the card.
Object& BuildMsgWindow(World& world) {
    Object& root = MakeCanvas(world, "MsgWindow", 20000);
    Object& bg = Node(world, &root, "Bg", Fill());
    AddImage(bg, kShade, nullptr, true);
    bg.Add<Button>();   // a tap beside the card closes a window without a button
    Image& card = MakeRoundedImage(world, &root, "Panel", At({0.5f, 0.5f}, {0, 0}, kCardSize), kCard, kCardRadius);
    card.raycastTarget = false;   // a tap on the card reaches the background
    // Between the title and the button, wrapped; a long notice shrinks rather than spill out.
    Text& message = MakeText(world, &card.object(), "Message", Fill({70, kButtonHeight + 80}, {70, kTitleHeight + 30}), "", 42);
    message.minFontSize = 28;

    const float top = kCardSize.y * 0.5f;
    Object& bar = Node(world, &root, "TitleBg", At({0.5f, 0.5f}, {0, top - kTitleHeight * 0.5f - 20}, {kCardSize.x - 260, kTitleHeight}));
    MakeText(world, &bar, "Title", Fill(), "", 52, kGold).bold = true;

    MakeTextButton(world, &root, "Button", At({0.5f, 0.5f}, {0, -top + kButtonHeight * 0.5f + 50}, {420, kButtonHeight}), kPrimary, "",
                   44, kButtonHeight * 0.5f);

    // The window wires the closer itself: it belongs to no scene's buttons.
    Image& closer = MakeRoundedImage(world, &root, "Close", At({0.5f, 0.5f}, {kCardSize.x * 0.5f - 74, top - 74}, {92, 92}), kSecondary, 46);
    closer.raycastTarget = true;
    closer.object().Add<Button>().disabledColor = kMuted;
    MakeImage(world, &closer.object(), "Image", At({0.5f, 0.5f}, {0, 0}, {52, 52}), kInk, Icon("Btn_Close")).preserveAspect = true;
    MsgWindow& window = root.Add<MsgWindow>();
    window.titleRoom = 40;                  // the text keeps clear of the closer
    window.buttonRoom = kButtonHeight + 40;
    window.cardRadius = kCardRadius;
    return root;
}

}  // namespace

void RegisterServicesContent(Resources& resources) {
    resources.AddPrefab(MsgWindow::kPrefabPath, Prefab{BuildMsgWindow});
}

}  // namespace ts
