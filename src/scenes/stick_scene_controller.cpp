// The stick selection: the carousel, the preview and buy, use or in use.
#include "scenes/stick_scene_controller.h"

#include "platform/engine/instance_rule.h"
#include "scenes/menu_scene_helpers.h"
#include "menus/vexa_prefab_font.h"
#include "menus/vexa_transform_tween.h"
#include "services/global_game_helper.h"
#include "services/global_helper.h"
#include "services/persisted_keys.h"
#include "services/resource_paths.h"
#include "services/scene_names.h"
#include "services/stick_list.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

namespace ts {

namespace {

// Hides by zero scale rather than deactivation, so the object keeps its active flag. Showing sets
// the scale to exactly 1, whatever it was before; null is ignored.
void SetShown(Object* o, bool shown) {
    if (o) o->transform.SetLocalScale(shown ? Vec3(1) : Vec3(0));
}

}  // namespace

void StickSceneController::Awake() {
    if (!ClaimInstance(Instance, *this, InstanceLifetime::Scene)) return;
    // The lambda reads Instance at the moment of a press, so it follows any change RetakeInstance
    // makes without registering again.
    BtnManager::RegisterSceneActions(std::string(scene_names::kStick), [] { return static_cast<SceneButtonActions*>(Instance.get()); });
}

void StickSceneController::Update() {
    RetakeInstance(Instance, *this);
    // A back press that clicked a button ends the frame here, so an arrow key held with it cannot
    // also move the carousel.
    if (PressBackButton(backButtons)) return;
    // On a desktop the arrows step through the sticks as a swipe of one page would; not while
    // the popup covers the carousel.
    const Input& input = GameInput();
    // Right gives 1 and Left gives -1; both pressed in the same frame cancel to 0.
    const int step = (input.KeyDown(Key::Right) ? 1 : 0) - (input.KeyDown(Key::Left) ? 1 : 0);
    if (step == 0 || !carousel || (popup && popup->ActiveInHierarchy())) return;
    FocusStick(FocusedStick() + step);
}

// Clamps to the carousel's range, so stepping past either end stays on the end stick and returns
// without scrolling.
void StickSceneController::FocusStick(int stick) {
    if (!carousel) return;
    const int target = std::clamp(stick, carousel->firstItem, carousel->lastItem);
    if (target == FocusedStick()) return;
    carousel->flingVelocity = 0;
    // The content moves against the step: going from stick 3 to stick 5 scrolls by -2 page widths.
    // Speed left over from a swipe is cleared first, and Snap settles the list afterwards.
    carousel->ScrollBy(-static_cast<float>(target - FocusedStick()) * carousel->pageWidth);
    carousel->Snap();
}

int StickSceneController::ReadStickId() {
    const int id = Prefs().GetInt(keys::kStickId.name, keys::kStickId.missing);
    // Accepts -1 (the random stick) up to StickCount - 1; a saved id outside that falls back to
    // the key's default.
    return id >= kRandomStick && id < GlobalGameHelper::StickCount ? id : keys::kStickId.missing;
}

// A parameter of 6 or more is itself the price, so 250 costs 250 coins; a smaller one, such as the
// 0 the labels pass, takes the price from the stick list.
int StickSceneController::PriceOf(int stick, int buttonParam) {
    return buttonParam >= kOwnPriceFrom ? buttonParam : GlobalGameHelper::StickPrice(stick);
}

// Looks in the copy held in unlockedSticks, not in the save, so the copy must be read again after
// every unlock, as Buy does. Ids below -1 are never owned.
bool StickSceneController::IsOwned(int stick) const {
    if (stick == kRandomStick || stick == 0) return true;
    return stick > 0 && StickListHas(unlockedSticks, stick);
}

// Converts a page to a stick id, which holds with one stick per page: with firstItem -1, page 4 is
// stick 3. Without a carousel the stick in use counts as focused.
int StickSceneController::FocusedStick() const {
    return carousel ? carousel->focusPage + carousel->firstItem : currentStick;
}

void StickSceneController::Start() {
    // A second controller that lost the claim in Awake must not touch the camera, the reward route
    // or the carousel.
    if (Instance.get() != this) return;
    GlobalGameHelper::PlaceMenuCamera(0);
    if (Camera* camera = GlobalGameHelper::MainCamera()) {
        camera->clearToSky = false;
        camera->backgroundColor = cameraColor;
    }
    GlobalHelper::HideBanner();
    // Adding 0 leaves the balance as it is and only fills in the label.
    AddCoins(0);
    if (popup) popup->SetActive(false);
    // Both values must be read before the carousel is built: the slot locks depend on the unlocked
    // list, and the opening focus on the current stick.
    unlockedSticks = GlobalHelper::UnlockedSticks();
    currentStick = ReadStickId();

    const Ref<StickSceneController> self(this);
    // Cleared first, so no handler set by another scene remains beside the two given here. Each
    // handler tests its Ref and does nothing once this controller is gone.
    GlobalHelper::rewardRoute = {};
    GlobalHelper::rewardRoute.owner = Ref<Component>(this);
    GlobalHelper::rewardRoute.hidePopup = [self] { if (self) self->HidePopup(); };
    GlobalHelper::rewardRoute.addCoins = [self](int coins) { if (self) self->AddCoins(coins); };

    // Handlers, range and focus are all set before Build, which comes last so that the pages are
    // made with them.
    if (VexaPanelMakerX* list = carousel.get()) {
        list->onBuildPage = [self](int page, const PageObjects& objects) { if (self) self->BuildStickPage(page, objects); };
        // The ids run to StickCount - 1: a page past the last stick would sell a stick that does not exist.
        list->lastItem = GlobalGameHelper::StickCount - 1;
        list->focusItem = currentStick;
        list->inputEnabled = true;
        list->onFocusChanged = [self](int page, int) { if (self) self->OnStickFocused(page); };
        list->pageCount = 0;
        list->Build();
    }
    ShowActionButton(kInUseButton, false);
    // Called directly, so the button, price and preview are filled in even without a carousel or a
    // reported focus change.
    OnStickFocused(carousel ? carousel->focusPage : 0);
    PlayEntrance();
}

// Brings everything outside the carousel in line with the focused page: the action button, the
// price of a stick not owned, the preview model and the title.
void StickSceneController::OnStickFocused(int page) {
    const int s = page + (carousel ? carousel->firstItem : 0);
    int choice = kBuyButton;
    if (IsOwned(s)) {
        choice = s == currentStick ? kInUseButton : kUseButton;
    } else if (priceText) {
        priceText->SetText(fmt::format("{}", PriceOf(s, 0)));
    }
    ShowActionButton(choice, false);
    // Keeps the model and its animation when the same stick is focused again. shownStick starts at
    // -10000, which no stick has, so the first call loads one.
    if (s != shownStick && previewHolder) {
        // Walks a copy of the child list, because destroying children may change the list itself.
        for (Object* child : std::vector<Object*>(previewHolder->Children())) object().world().Destroy(child);
        LoadStickModel(s, *previewHolder, true);
        shownStick = s;
    }
    // Ids count from 0 and the title from 1, so stick 2 of 34 reads "3/34"; the random stick reads
    // "?".
    if (VexaPrefabFont* title = previewTitle.get())
        title->text = s < 0 ? "?" : fmt::format("{}/{}", s + 1, GlobalGameHelper::StickCount);   // "3/34": no padding that reads as a placeholder
}

// Leaves one button active; an index outside the array hides them all. Only a purchase asks for
// the animation.
void StickSceneController::ShowActionButton(int index, bool animate) {
    for (size_t i = 0; i < actionButtons.size(); ++i)
        if (Object* b = actionButtons[i].get()) b->SetActive(static_cast<int>(i) == index);
    if (!animate || index < 0 || index >= static_cast<int>(actionButtons.size())) return;
    Object* b = actionButtons[static_cast<size_t>(index)].get();
    if (!b) return;
    // A tween still running would go on writing the scale, so it is killed before the button
    // shrinks to 0 and bounces back to 1.
    E().tweens.Kill(*b, false);
    b->transform.SetLocalScale({0, 0, 0});
    E().tweens.Scale(*b, {1, 1, 1}, 0.5f).SetEase(Ease::OutBounce);
}

// Serves both the carousel slots and the large preview; only the preview gets a random trigger.
// The caller empties the holder beforehand if it held a model.
void StickSceneController::LoadStickModel(int stick, Object& holder, bool preview) {
    const Prefab prefab = E().resources.LoadPrefab(stick < 0 ? std::string(kRandomStickPath) : paths::StickTemplate(stick));
    Object* model = prefab ? object().world().Instantiate(prefab, &holder) : nullptr;
    if (!model) return;   // a missing model leaves the frame empty; the stick can still be bought and used
    if (stillModel) stillModel(*model);
    // On show, not in play: the models must not touch each other's contact spheres.
    std::vector<Collider*> colliders;
    model->GetAll(colliders, true);
    // Done before the animator check, so a model without an animator has its colliders off too.
    for (Collider* c : colliders) c->enabled = false;
    Animator* animator = model->GetInChildren<Animator>(true);
    if (!animator) return;
    // Root motion would let the animation walk the model out of its frame.
    animator->applyRootMotion = false;
    if (previewAnimation) animator->controller = previewAnimation;
    if (preview && !previewTriggers.empty()) {
        // The upper bound is exclusive, so the pick is a valid index; the check above keeps an
        // empty list out. The trigger follows the controller swap because it belongs to the new
        // controller.
        const int pick = E().random.Range(0, static_cast<int>(previewTriggers.size()));
        animator->SetTrigger(previewTriggers[static_cast<size_t>(pick)]);
    }
}

void StickSceneController::BuildStickPage(int page, const PageObjects& objects) {
    if (!objects.page || !carousel) return;
    const VexaPanelMakerX& list = *carousel;
    const int first = list.firstItem + list.itemsPerPage * page;
    // The last page may be short. With firstItem -1, lastItem 33 and 4 per page, page 8 starts at
    // 31 and holds 33 - 31 + 1 = 3 slots.
    const int n = first + list.itemsPerPage > list.lastItem + 1 ? list.lastItem - first + 1 : list.itemsPerPage;
    for (int i = 0; i < n; ++i) {
        Object* slot = object().world().Instantiate(slotTemplate, objects.page);
        if (!slot) continue;
        if (Object* holder = slot->Child(0)) LoadStickModel(first + i, *holder, false);
        // The stick id travels as the button's parameter, which kActionFocusSlot hands to
        // FocusStick.
        if (BtnManager* press = slot->Get<BtnManager>()) press->actionParam = first + i;
        ShowSlotLock(*slot, first + i);
    }
}

void StickSceneController::ShowSlotLock(Object& slot, int stick) {
    Object* locked = slot.FindChild("Locked");
    SetShown(locked, !IsOwned(stick));
    if (Object* price = locked ? locked->FindChild("Price") : nullptr)
        if (Text* t = price->Get<Text>()) t->SetText(fmt::format("{}", PriceOf(stick, 0)));
}

// Updates the locks on pages already built, without loading their models again.
void StickSceneController::RefreshSlotLocks() {
    if (!carousel) return;
    for (const Ref<Object>& page : carousel->pages) {
        if (!page) continue;
        int stick = carousel->firstItem;
        // The page number is taken from the object's name; a name that does not start with a
        // number is skipped. Page 3 with one slot per page and firstItem -1 begins at stick 2.
        const auto [end, ec] = std::from_chars(page->name.data(), page->name.data() + page->name.size(), stick);
        if (ec != std::errc()) continue;
        stick = stick * carousel->itemsPerPage + carousel->firstItem;
        for (Object* slot : page->Children()) ShowSlotLock(*slot, stick++);
    }
}

void StickSceneController::AddCoins(int amount) {
    // A balance near the limit must not wrap round into debt: the change saturates.
    const int64_t have = GlobalHelper::GetCoins();
    const int64_t next = std::clamp<int64_t>(have + amount, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    // Only the part that fits is added: 2147483600 held plus 100 is clamped to 2147483647, so 47
    // is passed on.
    GlobalHelper::AddCoins(static_cast<int>(next - have));
    if (coinsText) coinsText->SetText(GlobalHelper::CoinBalanceText(GlobalHelper::GetCoins()));
}

void StickSceneController::ShowPopup(int index) {
    if (!popup) return;
    popup->SetActive(true);
    popup->transform.SetLocalScale({1, 1, 1});
    for (size_t k = 0; k < popupPages.size(); ++k) {
        Object* page = popupPages[k].get();
        if (!page) continue;
        // Exactly the page at index is active; an index without a page leaves the popup open with
        // none.
        page->SetActive(static_cast<int>(k) == index);
        if (static_cast<int>(k) == index) page->transform.SetLocalScale({1, 1, 1});
    }
    if (index != 0 || popupPages.empty() || !popupPages[0]) return;
    Object* video = popupPages[0]->FindDescendant("VideoBtn");
    if (!video) return;
    // Checked at each opening: without a video ready the button takes no press and its image drops
    // to a quarter opacity.
    const bool ready = GlobalHelper::IsRewardedVideoReady();
    if (Button* b = video->Get<Button>()) b->interactable = ready;
    if (Object* image = video->FindChild("Image"))
        if (Image* i = image->Get<Image>()) i->color = {1, 1, 1, ready ? 1.f : 0.25f};
}

void StickSceneController::HidePopup() {
    if (popup) popup->SetActive(false);
}

bool StickSceneController::RunButtonAction(const ButtonAction& action) {
    const int id = action.actionId;
    // Buy and Use act on the focused stick, which a moving list is still changing.
    const bool moving = carousel && carousel->flingVelocity > 0;
    // Every id from 100 up means use, so this test must stay ahead of the exact matches.
    if (id >= kActionUse) {
        if (moving) return false;   // a press on a moving list is dropped
        BtnManager::PlayClick();
        Use();
    } else if (id == kActionBuy) {
        if (moving) return false;
        BtnManager::PlayClick();
        Buy(action);
    } else if (id == kActionVideo) {
        RequestVideo(action);
    } else if (id == kActionClosePopup) {
        HidePopup();
    } else if (id == kActionFocusSlot) {
        // The release of a swipe that began on a slot is the swipe's, not a press of the slot.
        if (!moving && !(popup && popup->ActiveInHierarchy())) FocusStick(action.actionParam);
    }
    return false;
}

// Takes the stick from the focus, not from the button; the button's parameter only affects the
// price. Too few coins opens popup page 0 and changes nothing.
void StickSceneController::Buy(const ButtonAction& action) {
    const int s = FocusedStick();
    // Owned already (a second press in the same frame, a stale button): nothing is charged twice.
    if (IsOwned(s) || s >= GlobalGameHelper::StickCount) return;
    const int price = PriceOf(s, action.actionParam);
    if (GlobalHelper::GetCoins() < price) {
        ShowPopup(0);
        return;
    }
    // The unlock is written before the coins, whose flush then lands both: a crash between them
    // can never take the coins and lose the stick.
    GlobalHelper::UnlockStick(s);
    // Read again before RefreshSlotLocks, which would otherwise still draw the new stick as
    // locked.
    unlockedSticks = GlobalHelper::UnlockedSticks();
    AddCoins(-price);
    // Buying does not put the stick into use; the player still has to press the button that
    // bounces in here.
    ShowActionButton(kUseButton, true);
    RefreshSlotLocks();
    GlobalGameHelper::PushCloudCopy(0);
}

void StickSceneController::Use() {
    const int s = FocusedStick();
    if (!IsOwned(s)) return;   // a stick that was not bought never goes into play
    // Stored before the scene change, since play learns the choice from this key. The random stick
    // is stored as -1.
    Prefs().SetInt(keys::kStickId.name, s);
    currentStick = s;
    BtnManager::GoToScene(scene_names::kMain);
}

void StickSceneController::RequestVideo(const ButtonAction& action) {
    if (BtnManager* source = action.source) {
        // Disabled and dimmed before the request, so a second press cannot ask for another video.
        if (source->button) source->button->interactable = false;
        if (Object* image = source->object().FindChild("Image"))
            if (Image* i = image->Get<Image>()) i->color = {1, 1, 1, 0.25f};
    }
    GlobalHelper::ShowRewardedVideo(0);
}

void StickSceneController::PlayEntrance() {
    for (const Ref<Object>& part : entrances) {
        VexaTransformTween* tween = part ? part->Get<VexaTransformTween>() : nullptr;
        if (!tween) continue;
        tween->target = part;
        // The part was built where it belongs; it starts shrunk and eases out to its full size.
        const Vec3 full = part->transform.LocalScale();
        part->transform.SetLocalScale(full * 0.01f);
        tween->ScaleTo(full, 0.35f);
    }
}

}  // namespace ts
