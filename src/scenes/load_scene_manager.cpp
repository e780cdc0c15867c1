// Switching scenes behind the loading screen or a sliding snapshot.
#include "scenes/load_scene_manager.h"

#include "platform/device/device.h"
#include "platform/engine/log.h"
#include "menus/btn_manager.h"
#include "services/vexa_global_config.h"

#include <fmt/format.h>

#include <cmath>

namespace ts {

void LoadSceneManager::Awake() {
    ClaimInstance(Instance, *this, InstanceLifetime::Run);
    // The buttons' switches to the main and stick scenes go through the running manager.
    BtnManager::sceneLoader.loadBehindScreen = [](std::string_view sceneName) {
        // Looked up at each call, so the hook holds no pointer to a manager that may be gone;
        // false reports that none took the request.
        LoadSceneManager* loader = Instance.get();
        if (!loader) return false;
        loader->BeginSceneLoad(std::string(sceneName));
        return true;
    };
}

void LoadSceneManager::Start() { BeginSceneLoad(defaultSceneName); }

// Counts up to now while a load runs and stays at the stopped time afterwards. Whole milliseconds,
// rounded down: 1.2345 s gives 1234.
float LoadSceneManager::ElapsedMilliseconds() const {
    const double end = loadTimerRunning_ ? E().time.Realtime() : loadTimerStopped_;
    return static_cast<float>(std::floor((end - loadTimerStart_) * 1000.0));
}

void LoadSceneManager::BeginSceneLoad(const std::string& sceneName) {
    // A second request while a load runs would leave the first one waiting for ever: one at a time.
    if (loadTimerRunning_) return;
    object().SetActive(true);
    if (Object* screen = loadingScreen.get()) {
        screen->SetActive(true);
        if (progressText) progressText->SetText("0%");
        if (progressFill) progressFill->fillAmount = 0;
        // A tween still acting on the screen would carry it off again after it is put back at the
        // origin.
        E().tweens.Kill(*screen, false);
        screen->transform.SetLocalPosition({0, 0, 0});
    }
    StartRoutine(LoadRoutine(sceneName));
}

void LoadSceneManager::ShowHoldFraction(float d) {
    // A loading screen comes with both; a missing one is skipped rather than trusted.
    if (progressText) progressText->SetText(fmt::format("{}%", static_cast<int>(std::floor(d * 100))));
    if (progressFill) progressFill->fillAmount = d;
}

// The name is taken by value because the routine outlives the call that started it; a reference
// could dangle after the first wait.
Routine LoadSceneManager::LoadRoutine(std::string sceneName) {
    loadTimerStart_ = E().time.Realtime();
    // Also the lock that BeginSceneLoad tests, so it has to be cleared at the end of this routine
    // before another load is accepted.
    loadTimerRunning_ = true;
    const std::shared_ptr<SceneLoad> load = E().scenes.LoadAsync(sceneName);
    float shownProgress = 0;
    // Loading phase: both values shown as computed, so the first frame reads -1%.
    while (load && !load->isDone && load->progress < kReadyProgress) {
        if (progressFill) progressFill->fillAmount = load->progress / kReadyProgress;
        const float p = load->progress;
        // A progress of 0.45 reads 44%, while the bar shows the same progress as a share of
        // kReadyProgress.
        shownProgress = p < kReadyProgress ? p * 100 - 1 : p / kReadyProgress * 100 - 1;
        if (progressText) progressText->SetText(fmt::format("{}%", static_cast<int>(shownProgress)));
        co_await NextFrame();
    }
    if (!loadingScreen) {
        PlaySnapshotTransition();
    } else {
        // Measured from the start of the load, so loading time counts towards it: with a minimum
        // of 500, a load that took 800 is not held at all.
        float holdUntil = minShowMilliseconds;
        // The first load is held for the extra time on top of however long it took.
        if (completedLoads == 0) holdUntil = ElapsedMilliseconds() + firstLoadExtraMilliseconds;
        while (ElapsedMilliseconds() < holdUntil) {
            // The display now follows time instead of loading: 600 of 800 ms reads 75%. The
            // divisor is above zero, since the loop runs only while the elapsed time is below it.
            ShowHoldFraction(ElapsedMilliseconds() / holdUntil);
            co_await NextFrame();
        }
        // The loop's last frame falls short of the full value, so the end is shown explicitly.
        ShowHoldFraction(1);
        // Tested again because the screen may have been destroyed during the waits.
        if (loadingScreen) loadingScreen->SetActive(false);
    }
    completedLoads += 1;
    loadTimerStopped_ = E().time.Realtime();
    loadTimerRunning_ = false;
    if (hideAfterLoad) hideAfterLoad->SetActive(false);
}

void LoadSceneManager::PlaySnapshotTransition() {
    LoadSceneManager* self = Instance.get();
    if (!self) return;
    // The empty prefab makes MakeSnapshotObject go on to its fallbacks.
    self->StartRoutine(CaptureScreenImage(Ref<Object>(&self->object()), SlideAwayAndDestroy, Prefab{}));
}

namespace {

// Tries the given template, then the shared one, then a bare stretched object. The result carries
// an Image in each case, which CaptureScreenImage relies on when it sets the sprite.
Object* MakeSnapshotObject(const Prefab& imageTemplate) {
    Engine& engine = E();
    Object* o = engine.world.Instantiate(imageTemplate);
    if (!o) o = engine.world.Instantiate(engine.resources.LoadPrefab(LoadSceneManager::kSnapshotTemplate));
    if (!o) {
        o = &engine.world.Create("LoadScreenImage");
        o->Add<RectTransform>().Stretch();
        o->Add<Image>();
    }
    if (!o->Get<Image>()) o->Add<Image>();
    return o;
}

std::shared_ptr<Texture> CaptureTexture(int width, int height) {
    Engine& engine = E();
    std::shared_ptr<Texture> texture = engine.capture ? engine.capture->CaptureToTexture() : nullptr;
    if (texture && texture->width > 0 && texture->height > 0) return texture;
    texture = std::make_shared<Texture>();   // nothing to read back: a black sheet still covers the switch
    texture->width = width;
    texture->height = height;
    texture->pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    // Every fourth byte is a pixel's alpha, so bytes 3, 7, 11 and so on make the sheet opaque.
    for (size_t i = 3; i < texture->pixels.size(); i += 4) texture->pixels[i] = 255;
    return texture;
}

}  // namespace

Routine LoadSceneManager::CaptureScreenImage(Ref<Object> parent, std::function<void(Object&)> callback, Prefab imageTemplate) {
    const int width = E().screen.width, height = E().screen.height;
    co_await EndOfFrame();   // read back what this frame drew
    std::shared_ptr<Texture> texture = CaptureTexture(width, height);
    Object* o = MakeSnapshotObject(imageTemplate);
    if (Instance) Instance->StartRoutine(Instance->ReleaseTextureLater(texture));
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = texture;
    // Uses the texture's own size, which may differ from the screen size read before the wait.
    sprite->region = {0, 0, static_cast<float>(texture->width), static_cast<float>(texture->height)};
    sprite->pivot = {0, 0};
    sprite->name = "Snapshot";
    o->Get<Image>()->sprite = sprite;
    // The parent may have gone during the wait; the image then stays where it was created.
    if (parent) o->SetParent(parent.get(), false);
    if (callback) callback(*o);
}

Routine LoadSceneManager::ReleaseTextureLater(std::shared_ptr<Texture> texture) {
    // Longer than the one second SlideAwayAndDestroy needs, so the pixels last until its image is
    // gone.
    co_await Wait(3.1f);
    // Whoever still holds the sprite keeps an empty texture: the screen-sized pixels go now.
    texture->pixels.clear();
    texture->pixels.shrink_to_fit();
    texture->width = texture->height = 0;
    texture->version++;
}

void LoadSceneManager::SlideAwayAndDestroy(Object& image) {
    Engine& engine = E();
    const float screenHeightUnits = engine.screen.CanvasHeight();
    // Ten units more than the canvas height, so 1920 gives a target of 1930; the removal below is
    // set to the same second the slide takes.
    engine.tweens.LocalMove(image, {0, screenHeightUnits + 10, 0}, 1.f, axes::Y);
    engine.world.Destroy(&image, 1.f);
}

}  // namespace ts
