// Building the developer's presentation tools: the icon poser and the sticker sheets.
#include "content/dev_tools.h"

#include "content/stick_models.h"
#include "content/ui_content.h"
#include "gameplay/apple_sticker_controller.h"
#include "gameplay/icon_controller.h"
#include "menus/btn_manager.h"
#include "menus/canvas_model_anchor.h"
#include "menus/dev_tool_switch.h"
#include "menus/vexa_panel_maker.h"
#include "services/resource_paths.h"

namespace ts {

using namespace ui;

namespace {

// Builds two full-screen tools on one canvas and the buttons that lead to them. Each tool starts
// as a hidden root from ToolRoot, with a title and a close button, and its own builder then fills
// it. Opening and closing are mirrored DevToolSwitch pairs: the open button shows the tool and
// hides the links, and the close button does the reverse. The value here is the width of a sticker
// frame.
constexpr float kFrame = 270;

// A thin outline: a filled card would be drawn over the model it frames.
void Outline(World& w, Object& frame, Color color) {
    // The top and bottom strips, then the left and right ones. The side strips stretch over the
    // full height and are centred 2 units in from the edge, so their 4 units of width stay inside
    // the frame.
    const Place edges[] = {Band(1, -2, 4), Band(0, 2, 4), {{0, 0}, {0, 1}, {0.5f, 0.5f}, {2, 0}, {4, 0}},
                           {{1, 0}, {1, 1}, {0.5f, 0.5f}, {-2, 0}, {4, 0}}};
    for (const Place& p : edges) MakeImage(w, &frame, "Edge", p, color);
}

Object& ToolRoot(World& w, Object& canvas, Object& links, const char* name, const char* titleKey) {
    Object& root = Node(w, &canvas, name, Fill());
    MakeLabel(w, &root, "Title", At({0.5f, 1}, {0, -90}, {700, 90}), titleKey, 56).bold = true;
    ButtonStyle close;
    close.icon = "Btn_Close";
    close.radius = 56;
    ButtonParts b = MakeButton(w, &root, std::string("Close") + name, At({0, 1}, {96, -90}, {112, 112}), close);
    b.manager->targetScene = BtnManager::kNoSceneTarget;   // no scene: the switch below does the work
    auto& back = b.root->Add<DevToolSwitch>();
    back.show = &links;
    back.hide = &root;
    // Hidden from the start, so the links are what shows first; whatever the builders add to this
    // root later stays hidden with it until its open button is pressed.
    root.SetActive(false);
    return root;
}

void OpenButton(World& w, Object& links, Object& tool, const char* name, const char* label, float x) {
    ButtonStyle style;
    style.label = label;
    style.fontSize = 34;
    style.radius = 40;
    ButtonParts b = MakeButton(w, &links, name, At({0.5f, 0}, {x, 120}, {330, 84}), style);
    // As with the close button, the press changes no scene and only the switch acts.
    b.manager->targetScene = BtnManager::kNoSceneTarget;
    auto& open = b.root->Add<DevToolSwitch>();
    open.show = &tool;
    open.hide = &links;
}

Object& BuildIconPoser(World& w, Object& canvas, Object& links) {
    Object& tool = ToolRoot(w, canvas, links, "IconTool", "^icon_poser");
    Object& area = Node(w, &tool, "Stage", {{0.1f, 0.25f}, {0.9f, 0.8f}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    Outline(w, area, kPrimary);
    Object& holder = w.Create("Holder", &area);
    holder.Add<CanvasModelAnchor>().fill = 0.85f;
    Object* model = w.Instantiate(E().resources.LoadPrefab(paths::StickTemplate(10)), &holder);
    auto& poser = tool.Add<IconController>();
    poser.previewModel = model;
    poser.animationStates = {"Idle", "Jump", "Spin", "Wave"};
    return tool;
}

Object& BuildStickerSheet(World& w, Object& canvas, Object& links) {
    Object& tool = ToolRoot(w, canvas, links, "StickerTool", "^sticker_sheet");
    Object& view = Node(w, &tool, "Sheet", Fill({0, 0}, {0, 180}));
    Object& content = Node(w, &view, "Content", Fill());
    auto& panel = view.Add<VexaPanelMaker>();
    panel.content = &content;
    // The templates here capture nothing and build in the world they are handed, so they do not
    // depend on this function's locals. They pass no parent, which leaves placing the new object
    // to whoever instantiates it.
    panel.pageTemplate = Prefab{[](World& world) -> Object& {
        return Node(world, nullptr, "Page", {{0, 0}, {0, 0}, {0.5f, 0}, {0, 0}, {1024, 1000}});
    }};
    panel.itemsPerPage = 3;
    // Equal to the height of the page template above; change the two together.
    panel.pageHeight = 1000;
    panel.inputEnabled = true;
    auto& sheet = tool.Add<AppleStickerController>();
    sheet.stickerPanel = &panel;
    sheet.modelPrefix = kStickerModelPrefix;
    // One list for each motion, matching the three frames a stick gets.
    sheet.stickerAnimations = {StickAnimationsStartingWith("Idle"), StickAnimationsStartingWith("Spin"),
                               StickAnimationsStartingWith("Wave")};
    sheet.frameTemplate = Prefab{[](World& world) -> Object& {
        // Frames are 270 by 300, so three by three of them take 810 by 900 and fit the page of
        // 1024 by 1000.
        Object& frame = Node(world, nullptr, "Frame", At({0.5f, 0.5f}, {0, 0}, {kFrame, kFrame + 30}));
        world.Create("Holder", &frame).Add<CanvasModelAnchor>().fill = 0.8f;
        Outline(world, frame, kInkDim);
        return frame;
    }};
    return tool;
}

}  // namespace

void AddDevTools(World& w, Object& links) {
    Object& canvas = MakeCanvas(w, "DevToolsUi", 20);   // apart from the links, which hide while a tool shows
    // The tools come before their buttons, because each open button needs the root it will show.
    Object& poser = BuildIconPoser(w, canvas, links);
    Object& sheet = BuildStickerSheet(w, canvas, links);
    // The buttons are 330 wide and centred at -180 and 180, which leaves a gap of 30 between them.
    OpenButton(w, links, poser, "OpenIconTool", "^icon_poser", -180);
    OpenButton(w, links, sheet, "OpenStickerTool", "^sticker_sheet", 180);
}

}  // namespace ts
