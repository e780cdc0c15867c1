// The world and level selection: the two paging panels, the coins, the world for sale, the popup.
#include "scenes/level_scene_controller.h"

#include "platform/engine/instance_rule.h"
#include "platform/store/key_value_store.h"
#include "scenes/menu_scene_helpers.h"
#include "menus/vexa_panel_maker.h"
#include "menus/vexa_prefab_font.h"
#include "menus/vexa_transform_tween.h"
#include "services/global_game_helper.h"
#include "services/global_helper.h"
#include "services/persisted_keys.h"
#include "services/play_request.h"
#include "services/scene_names.h"

#include <fmt/format.h>

#include <algorithm>

namespace ts {

namespace {

// Distance between world buttons down a page: on a page 1000 high the first sits at y 410, the
// second at 235.
constexpr float kWorldRowStep = 175;
// Distance between level tiles both ways; with the -270 offset in BuildLevelPage, the four columns
// stand at x -270, -90, 90 and 270.
constexpr float kLevelCellStep = 180;
constexpr float kHiddenPanelX = 1536;        // where a panel waits on the right before it slides in
constexpr Color kVideoReady{1, 1, 1, 1};
constexpr Color kVideoDimmed{1, 1, 1, 0.25f};

// Hides by scaling to zero instead of deactivating, so the object stays active while unseen. A
// null object is accepted, which lets callers pass a FindChild result straight in.
void Show(Object* o, bool shown) {
    if (o) o->transform.SetLocalScale(shown ? Vec3{1, 1, 1} : Vec3{0, 0, 0});
}

Text* TextOf(Object* o) { return o ? o->Get<Text>() : nullptr; }
Image* ImageOf(Object* o) { return o ? o->Get<Image>() : nullptr; }

void SetLabel(Object* o, const std::string& text) {
    if (Text* t = TextOf(o)) t->SetText(text);
}

// The level a world's button shows and the levels panel starts on: at least 1, at most the
// levels a world has, whatever the record says.
int ShownLevel(int currentLevel) { return std::clamp(currentLevel, 1, GlobalGameHelper::LevelsPerWorld); }

}  // namespace

void LevelSceneController::Awake() {
    // A component that does not get the claim stops here, and Start makes the same test, so only
    // the claimed instance registers actions and fills the panels.
    if (!ClaimInstance(Instance, *this, InstanceLifetime::Scene)) return;
    BtnManager::RegisterSceneActions(std::string(scene_names::kLevel), [] { return static_cast<SceneButtonActions*>(Instance.get()); });
    // Kept in a member because Start overwrites the saved value; BuildWorldPage goes on using the
    // value found at this visit.
    helpLevelUsed = Prefs().GetInt(keys::kHelpLevelUsed.name, keys::kHelpLevelUsed.missing);
}

void LevelSceneController::Start() {
    if (Instance.get() != this) return;
    GlobalHelper::HideBanner();
    AddCoins(0);
    if (popup) popup->SetActive(false);
    // Both page callbacks are in place before the first FillPanel, so the build it starts already
    // has them. Each holds a Ref and does nothing once the controller is gone.
    if (VexaPanelMaker* worlds = Panel(kWorldsPanel))
        worlds->onBuildPage = [self = Ref<LevelSceneController>(this)](int page, const PageObjects& objects) {
            if (self) self->BuildWorldPage(page, objects);
        };
    if (VexaPanelMaker* levels = Panel(kLevelsPanel))
        levels->onBuildPage = [self = Ref<LevelSceneController>(this)](int page, const PageObjects& objects) {
            if (self) self->BuildLevelPage(page, objects);
        };
    FillPanel(kWorldsPanel);
    // Comes after the fill and without a tween, so the scene opens in the worlds panel's colour.
    if (VexaPanelMaker* worlds = Panel(kWorldsPanel)) TintBackground(worlds->backgroundColor, false);
    if (helpLevelUsed == 0) Prefs().SetInt(keys::kHelpLevelUsed.name, 1);   // the hint still blinks during this visit
    RegisterRewardRoute();
    for (const Ref<Object>& part : entrances) GrowIn(part.get(), kEntranceSeconds);
}

void LevelSceneController::Update() { PressBackButton(backButtons); }

VexaPanelMaker* LevelSceneController::Panel(int index) const {
    // Gives null for an index outside the list as well as for an empty entry, so each caller has
    // to test the result.
    if (index < 0 || index >= static_cast<int>(panels.size())) return nullptr;
    return panels[static_cast<size_t>(index)].get();
}

void LevelSceneController::RegisterRewardRoute() {
    RewardRoute& route = GlobalHelper::rewardRoute;
    // The whole route is reset first, so no hook of an earlier owner stays beside the two set
    // here.
    route = {};
    route.owner = Ref<Component>(this);
    // The hooks look up Instance when they are called and hold no pointer to this object, so a
    // late call after the scene has gone does nothing.
    route.hidePopup = [] { if (Instance) Instance->HidePopup(); };
    route.addCoins = [](int coins) { if (Instance) Instance->AddCoins(coins); };
}

// A tampered "World" or "WorldMax" must not open a world that was never bought: the highest
// world is kept to the worlds there are, and a world outside the open ones reads as the arcade.
void LevelSceneController::ReadWorlds() {
    KeyValueStore& prefs = Prefs();
    maxWorld = std::clamp(prefs.GetInt(keys::kWorldMax.name, keys::kWorldMax.missing), 0, GlobalGameHelper::WorldCount);
    const int world = prefs.GetInt(keys::kWorld.name, keys::kWorld.missing);
    // With maxWorld 3, a saved world of 2 stays 2, while 5 or -1 becomes 0.
    selectedWorld = world < 0 || world > maxWorld ? 0 : world;
}

// ---- Panels ------------------------------------------------------------------------------------

void LevelSceneController::FillPanel(int index) {
    VexaPanelMaker* panel = Panel(index);
    if (!panel) return;
    panel->Clear();
    if (index == kWorldsPanel) {
        ReadWorlds();
        // One past the highest open world, so the world for sale is listed too: with maxWorld 3
        // the list ends at 4, unless WorldCount ends it sooner.
        panel->lastItem = std::min(maxWorld + 1, GlobalGameHelper::WorldCount);
        panel->focusItem = selectedWorld;
    } else {
        const WorldRecord record = GlobalHelper::LoadWorldRecord(selectedWorld);
        // Must come before maxLevel, since it is the lower bound of the next clamp. ShownLevel
        // keeps it within LevelsPerWorld, so that clamp's lower bound never exceeds its upper one.
        selectedLevel = ShownLevel(record.currentLevel);
        // A record with current level 7 but highest level 5 gives maxLevel 7, so the current level
        // is never shown as locked.
        maxLevel = std::clamp(record.maxLevel, selectedLevel, GlobalGameHelper::LevelsPerWorld);
        levelFlag = std::max(record.frontierAttempts, 0);
        // World 2 at level 15 reads "02-015".
        const std::string title = fmt::format("{:02d}-{:03d}", selectedWorld, selectedLevel);
        if (levelTitleText) levelTitleText->SetText(title);
        if (levelTitleFont) levelTitleFont->text = title;   // built at its next frame
        // The list goes one level past the open ones, and BuildLevelPage draws that one locked.
        panel->lastItem = std::min(maxLevel + 1, GlobalGameHelper::LevelsPerWorld);
        panel->focusItem = selectedLevel;
    }
    panel->inputEnabled = true;
    panel->pageCount = 0;
    // The list shows what fits between its header and the bottom of the screen.
    if (Object* view = panel->content ? panel->content->Parent() : nullptr; view && view->rect())
        panel->viewHeight = view->rect()->Size().y;
    // Last, because the range, focus, page count and view height set above are the input of the
    // build.
    panel->Build();
}

void LevelSceneController::BuildWorldPage(int page, const PageObjects& objects) {
    VexaPanelMaker* panel = Panel(kWorldsPanel);
    if (!panel || !objects.page) return;
    World& world = object().world();
    // At least one item a page, so that an unset itemsPerPage still gives usable numbering.
    const int perPage = std::max(panel->itemsPerPage, 1);
    for (int a = 0; a < perPage; ++a) {
        // Worlds count from 0, the arcade: with 6 items a page, page 1 starts at world 6. The test
        // below lets WorldCount itself through, so there are WorldCount + 1 entries in all.
        const int w = page * perPage + a;
        if (w > GlobalGameHelper::WorldCount) break;
        Object* b = world.Instantiate(worldButtonTemplate, objects.page);
        if (!b) return;
        b->name = fmt::format("World{}", w);
        if (RectTransform* r = b->rect())
            r->anchoredPosition = {0, panel->pageHeight * 0.5f - 90 - static_cast<float>(a) * kWorldRowStep};
        // The second remainder keeps the index inside a palette shorter than six: with 4 colours,
        // row 5 takes colour 1. An empty palette gives white.
        const Color c = palette.empty() ? Color::White() : palette[static_cast<size_t>(a % 6) % palette.size()];
        Object* text = b->FindChild("Text");
        Object* unlock = b->FindChild("Unlock");
        Object* unlocked = b->FindChild("Unlocked");
        if (Text* t = TextOf(text)) t->color = c;
        if (Text* t = TextOf(unlock)) t->color = c;
        if (Image* i = ImageOf(unlocked)) i->color = c;
        Image* image = b->Get<Image>();
        if (image) image->color = c;
        // World 0 has no number; it shows the arcade sprite in "Unlocked" and its caption instead.
        if (w != 0) {
            SetLabel(text, fmt::format("{:02d}", w));
        } else {
            SetLabel(text, "");
            Show(unlocked, true);
            if (Image* i = ImageOf(unlocked)) i->sprite = E().resources.LoadSprite("Zorvik/Images/Btn/Btn_Arcade");
            Object* caption = b->FindChild("Caption");
            Show(caption, true);
            if (Text* t = TextOf(caption)) t->color = c;
        }
        // World 1 blinks without end as a hint, for as long as the value read in Awake is 0.
        if (w == 1 && helpLevelUsed == 0 && image) E().tweens.Fade(*image, 0.2f, 0.5f).SetLoops(-1, LoopType::Restart);
        BtnManager* manager = b->Get<BtnManager>();
        Button* button = b->Get<Button>();
        // Without both components the button cannot be given an action, so it keeps only its
        // looks.
        if (!manager || !button) continue;
        // Three cases by distance from maxWorld: with maxWorld 2, worlds 4 and up are locked,
        // world 3 is for sale, and 0 to 2 are open.
        if (w > maxWorld + 1) {
            manager->actionId = kRefuse;
            button->interactable = false;
            Show(b->FindChild("Locked"), true);
        } else if (w == maxWorld + 1) {
            manager->actionId = kBuyWorld;
            manager->actionParam = w;
            Show(unlock, true);
            SetLabel(unlock, fmt::format("{}", GlobalGameHelper::WorldUnlockPrice(w)));
        } else {
            // Open worlds other than 0 keep the template's own actionId; only the parameter is
            // set, and OpenWorld gets it as the world number.
            manager->actionParam = w;
            // Placed after the palette colouring above, so the selected world's colour replaces
            // it.
            if (w == selectedWorld && image) image->color = currentWorldColor;
            if (w != 0) {
                Show(unlocked, true);
                // Each open world's record is read for its label: world 3 at level 12 reads
                // "03-12".
                const int level = ShownLevel(GlobalHelper::LoadWorldRecord(w).currentLevel);
                SetLabel(text, fmt::format("{:02d}-{:02d}", w, level));
            } else {
                // The arcade has no levels to choose from, so its button starts play directly
                // instead of opening the levels panel.
                manager->actionId = kPlayArcade;
            }
        }
    }
}

void LevelSceneController::BuildLevelPage(int page, const PageObjects& objects) {
    VexaPanelMaker* panel = Panel(kLevelsPanel);
    if (!panel || !objects.page) return;
    World& world = object().world();
    const int perPage = std::max(panel->itemsPerPage, 1);
    for (int i = 0; i < perPage; ++i) {
        // Levels count from 1: with 20 items a page, page 1 starts at level 21.
        const int n = page * perPage + 1 + i;
        if (n > GlobalGameHelper::LevelsPerWorld) break;
        // Tiles fill four columns, row by row: item 5 lands in column 1 of row 1, at x -90.
        const int column = i % 4, row = i / 4;
        Object* b = world.Instantiate(levelButtonTemplate, objects.page);
        if (!b) return;
        b->name = fmt::format("Level{}", n);
        if (RectTransform* r = b->rect())
            r->anchoredPosition = {static_cast<float>(column) * kLevelCellStep - 270,
                                   panel->pageHeight * 0.5f - 80 - 50 - static_cast<float>(row) * kLevelCellStep};
        // One colour a row, starting over when the rows outnumber the palette.
        const Color c = palette.empty() ? Color::White() : palette[static_cast<size_t>(row) % palette.size()];
        Image* image = b->Get<Image>();
        if (image) image->color = c;
        BtnManager* manager = b->Get<BtnManager>();
        Button* button = b->Get<Button>();
        Object* text = b->FindChild("Text");
        if (!manager || !button) continue;
        // A level past maxLevel gets the lock in place of its number, and its button takes no
        // presses.
        if (n > maxLevel) {
            manager->actionId = kRefuse;
            button->interactable = false;
            Show(text, false);
            Show(b->FindChild("Locked"), true);
        } else {
            // The template's actionId stays as it is; the parameter carries the level number to
            // PlayLevel.
            manager->actionParam = n;
            SetLabel(text, fmt::format("{}", n));
            if (n == selectedLevel && image) {
                image->color = currentLevelColor;
                if (Text* t = TextOf(text)) t->color = c;   // the light tile reads in its row's colour
            }
        }
    }
}

void LevelSceneController::SwitchPanel(int target) {
    // A switch is refused while the last one is still moving. The two accepted targets are 0 and
    // 1, which also makes 1 - target below the other panel.
    if (switchBusy > 0 || (target != kWorldsPanel && target != kLevelsPanel)) return;
    switchBusy = 2;
    VexaPanelMaker* worlds = Panel(kWorldsPanel);
    VexaPanelMaker* levels = Panel(kLevelsPanel);
    if (target == kLevelsPanel) {
        // The levels branch of FillPanel loads the record of selectedWorld without reading the
        // saves, so the selection is refreshed first.
        ReadWorlds();
        FillPanel(kLevelsPanel);
        if (worlds) worlds->inputEnabled = false;
    } else {
        if (worlds) worlds->inputEnabled = true;
        if (levels) levels->inputEnabled = false;
        FillPanel(kWorldsPanel);
    }
    MovePanel(target, true);
    // The panel being left moves by the same step from where it stands, without being placed
    // first.
    MovePanel(1 - target, false);
    // Has to follow MovePanel, which kills the tweens on the panel root and would end a growth
    // started earlier.
    if (VexaPanelMaker* shown = Panel(target)) GrowIn(shown->panelRoot.get(), kPanelEntranceSeconds);
    if (VexaPanelMaker* shown = Panel(target)) TintBackground(shown->backgroundColor, true);
    shownPanel_ = target;
}

// The camera clears to the same colour as the image: between the image's lower edge and the
// water's far edge, and above the wave crests, the sky must not change colour.
void LevelSceneController::TintBackground(Color color, bool asTween) {
    // Set before the image is tested, so the clear colour changes even in a scene without a
    // background image.
    if (Camera* camera = GlobalGameHelper::MainCamera()) camera->backgroundColor = color;
    if (!backgroundImage) return;
    if (!asTween) {
        backgroundImage->color = color;
        return;
    }
    // An earlier tween on the image is ended first, so it cannot write its own colour over the new
    // one.
    E().tweens.Kill(*backgroundImage, false);
    E().tweens.Color(*backgroundImage, color, 0);
}

void LevelSceneController::MovePanel(int index, bool isTarget) {
    VexaPanelMaker* panel = Panel(index);
    // The index must not be negative, as only the upper bound is tested here; SwitchPanel passes 0
    // or 1. A missing header is skipped in the loop.
    Object* header = index < static_cast<int>(panelHeaders.size()) ? panelHeaders[static_cast<size_t>(index)].get() : nullptr;
    for (Object* o : {panel ? panel->panelRoot.get() : nullptr, header}) {
        if (!o) continue;
        E().tweens.Kill(*o, false);
        // Only the arriving panel is placed on the right first: from 1536 the step of 1024 brings
        // it to 512.
        if (isTarget && o->rect()) o->rect()->anchoredPosition = {kHiddenPanelX, 0};
        // Relative and on X alone, so each object keeps its height. Panel roots and headers can
        // make up to four moves against a count of 2; the floor at zero absorbs the extra
        // completions.
        E().tweens.LocalMove(*o, {-kPanelStep, 0, 0}, 0, axes::X).SetRelative().OnComplete([self = Ref<LevelSceneController>(this)] {
            if (self) self->switchBusy = std::max(self->switchBusy - 1, 0);
        });
    }
}

// ---- Coins and the popup -----------------------------------------------------------------------

void LevelSceneController::AddCoins(int amount) {
    // One path for charges, rewards and plain refreshes: BuyWorld passes a negative price, the
    // reward route a gain. The label is written from the total the call returns.
    const int coins = ChangeCoinsSaturated(amount);
    if (coinsText) coinsText->SetText(CoinLabelText(coins));
}

void LevelSceneController::ShowPopup(int index) {
    if (!popup) return;
    popup->SetActive(true);
    popup->transform.SetLocalScale({1, 1, 1});
    for (size_t i = 0; i < popupPages.size(); ++i) {
        Object* page = popupPages[i].get();
        if (!page) continue;
        // Exactly the page with this index is shown; an index without a page leaves the popup open
        // with its pages hidden.
        page->SetActive(static_cast<int>(i) == index);
        if (static_cast<int>(i) == index) page->transform.SetLocalScale({1, 1, 1});
    }
    // The rest concerns the video button, which is looked up on page 0 only.
    if (index != 0 || popupPages.empty() || !popupPages[0]) return;
    Object* video = popupPages[0]->FindDescendant("VideoBtn");
    if (!video) return;
    // Asked at each opening, so the button follows the video's present state. This also undoes the
    // disabling done in WatchVideo.
    const bool ready = GlobalHelper::IsRewardedVideoReady();
    if (Button* b = video->Get<Button>()) b->interactable = ready;
    if (Image* i = ImageOf(video->FindChild("Image"))) i->color = ready ? kVideoReady : kVideoDimmed;
}

void LevelSceneController::HidePopup() {
    if (popup) popup->SetActive(false);
}

// ---- Actions -----------------------------------------------------------------------------------

bool LevelSceneController::RunButtonAction(const ButtonAction& action) {
    BtnManager* source = action.source;
    switch (action.actionId) {
        case kRefuse:
            BtnManager::PlayRefusal();
            if (source) source->soundMode = BtnManager::kRefusalAfter;
            break;
        case kShowWorlds: SwitchPanel(kWorldsPanel); break;
        case kClosePopup: HidePopup(); break;
        case kWatchVideo: if (source) WatchVideo(*source); break;
        case kBuyWorld: if (source) BuyWorld(*source, action.actionParam); break;
        case kOpenWorld: if (source) OpenWorld(*source, action.actionParam); break;
        case kPlayArcade: PlayArcade(action.actionParam); break;
        case kPlayLevel: if (source) PlayLevel(*source, action.actionParam); break;
        default: break;
    }
    return false;
}

void LevelSceneController::WatchVideo(BtnManager& source) {
    // Disabled before the video is requested, so another press cannot request a second one;
    // ShowPopup(0) enables the button again when a video is ready.
    if (source.button) source.button->interactable = false;
    if (Image* i = ImageOf(source.object().FindChild("Image"))) i->color = kVideoDimmed;
    GlobalHelper::ShowRewardedVideo(0);
}

// Only the next world is for sale: a second press in the same frame, or a button left over from
// before a purchase, finds it bought already and charges nothing.
void LevelSceneController::BuyWorld(BtnManager& source, int w) {
    VexaPanelMaker* worlds = Panel(kWorldsPanel);
    ReadWorlds();
    // A press while the list is still flinging with positive velocity is not taken as a purchase.
    if ((worlds && worlds->flingVelocity > 0) || w != maxWorld + 1 || w < 1 || w > GlobalGameHelper::WorldCount) {
        source.soundMode = BtnManager::kSilent;
        return;
    }
    const int price = GlobalGameHelper::WorldUnlockPrice(w);
    // Having exactly the price is enough. With less, the popup's video page opens and nothing is
    // saved or charged.
    if (GlobalHelper::GetCoins() < price) {
        ShowPopup(0);
        return;
    }
    KeyValueStore& prefs = Prefs();
    // The new world becomes both the selected and the highest one, so the FillPanel below focuses
    // it and offers the next for sale.
    prefs.SetInt(keys::kWorld.name, w);
    prefs.SetInt(keys::kWorldMax.name, w);
    AddCoins(-price);   // its flush lands the world and the charge together
    GlobalGameHelper::PushCloudCopy(1);
    if (!worlds) return;
    // Rebuilding can move the list, so its height is noted on both sides of FillPanel and the
    // difference scrolled back: 300 before and 120 after gives ScrollBy(180).
    const float before = worlds->content ? worlds->content->transform.LocalPosition().y : 0;
    FillPanel(kWorldsPanel);
    const float after = worlds->content ? worlds->content->transform.LocalPosition().y : 0;
    worlds->ScrollBy(before - after);
}

void LevelSceneController::OpenWorld(BtnManager& source, int w) {
    ReadWorlds();
    // World 0 is refused here, unlike in PlayArcade, because it has no levels to list.
    if (w < 1 || w > maxWorld) {
        source.soundMode = BtnManager::kSilent;
        return;
    }
    // Saved before SwitchPanel, which reads the saves again through ReadWorlds; with the old value
    // still stored, the levels of the previous world would open.
    Prefs().SetInt(keys::kWorld.name, w);
    Prefs().Flush();
    selectedWorld = w;
    SwitchPanel(kLevelsPanel);
}

void LevelSceneController::PlayArcade(int w) {
    ReadWorlds();
    // Accepts 0, the arcade, up to the highest open world; anything else leaves the saves and the
    // scene alone.
    if (w < 0 || w > maxWorld) return;
    Prefs().SetInt(keys::kWorld.name, w);
    Prefs().Flush();
    // The request is made before the scene change is started, so it is already in place when the
    // main scene comes up.
    PlayRequest::Ask();
    BtnManager::GoToScene(scene_names::kMain);
}

void LevelSceneController::PlayLevel(BtnManager& source, int n) {
    VexaPanelMaker* levels = Panel(kLevelsPanel);
    // maxLevel is the value left by the last fill of the levels panel, so this test matches the
    // tiles on screen.
    if (n < 1 || n > maxLevel || (levels && levels->flingVelocity > 0)) {
        source.soundMode = BtnManager::kSilent;
        return;
    }
    selectedLevel = n;
    // Only the current level changes; maxLevel and levelFlag go back as FillPanel read them.
    // Choosing level 4 with 12 open saves 4 and 12, so replaying an early level costs no progress.
    GlobalHelper::SaveWorldRecord(selectedWorld, n, maxLevel, levelFlag, true);
    PlayRequest::Ask();
    BtnManager::GoToScene(scene_names::kMain);
}

}  // namespace ts
