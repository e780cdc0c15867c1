// GlobalHelper's user-facing services: the message window, screen captures and sharing.
#include "services/global_helper.h"

#include "platform/device/device.h"
#include "platform/engine/engine.h"
#include "platform/files/file_system.h"
#include "platform/share/desktop_share.h"
#include "platform/share/share_sheet.h"
#include "services/global_game_helper.h"
#include "services/localization_service.h"
#include "services/msg_window.h"

#include <fmt/format.h>

#include <filesystem>

namespace ts {

namespace {

// Starts from 0, so having no windows, or only ones with negative orders, gives 0. Windows without
// a Canvas are skipped.
int TopWindowOrder(World& world) {
    int top = 0;
    world.Each<MsgWindow>([&](MsgWindow& w) {
        if (auto* c = w.object().Get<Canvas>()) top = std::max(top, c->sortOrder);
    });
    return top;
}

// Does nothing when the child is missing or carries no Text.
void SetChildText(Object& parent, const char* name, const std::string& text) {
    if (Object* child = parent.FindChild(name))
        if (auto* t = child->Get<Text>()) t->SetText(text);
}

}  // namespace

// --- Message window ---

void GlobalHelper::ShowMessageBox(const std::string& message, std::optional<std::string> title,
                                  std::optional<std::string> button, int actionId) {
    Engine& engine = Engine::Get();
    const Prefab prefab = engine.resources.LoadPrefab(MsgWindow::kPrefabPath);
    Object* window = prefab ? engine.world.Instantiate(prefab) : nullptr;
    if (!window) {   // no window template in this build: the platform's own popup
        // The popup gets a caption even when the caller asked for no button: the caller's text
        // first, then the one set on Instance, then a fixed literal if there is no Instance.
        const std::string caption = button ? *button : (Instance ? Instance->popupButtonText : std::string("O.O"));
        engine.device().ShowNativeMessage(title.value_or(""), message, {caption}, [](int) {});
        return;
    }
    // With windows open at 5 and 7 and a template order of 0, the new window gets 8. The
    // template's own order is never lowered.
    if (auto* canvas = window->Get<Canvas>()) canvas->sortOrder = std::max(canvas->sortOrder, TopWindowOrder(engine.world) + 1);
    if (Object* bar = window->FindChild("TitleBg")) {
        if (title) SetChildText(*bar, "Title", *title);
        else bar->SetActive(false);
    }
    if (Object* b = window->FindChild("Button")) {
        if (button) SetChildText(*b, "Text", *button);
        else b->SetActive(false);
    }
    if (auto* w = window->Get<MsgWindow>()) {
        // An id passed without a button becomes 0, as the button is hidden then.
        w->actionId = button ? actionId : 0;
        w->FitCard();
    }
    if (auto* text = window->GetInChildren<Text>()) text->SetText(message);   // the first active text
}

void GlobalHelper::ShowMessage(const std::string& message) { ShowMessageBox(message, std::nullopt, std::nullopt, 0); }

// --- Screenshots ---

std::string GlobalHelper::ScreenshotPath() {
    // Capture and share each ask for this path instead of handing it on, so both calls must give
    // the same answer.
    const Engine& engine = Engine::Get();
    if (engine.DeveloperMode()) return engine.DataDirectory() + "/../ScreenShot_0.png";
    return engine.DataDirectory() + "/ScreenShot.png";
}

std::string GlobalHelper::NumberedScreenshotPath(int n) {
    return fmt::format("{}/../ScreenShot_{}.png", Engine::Get().DataDirectory(), n);
}

// Driven by screenshotRequest: negative is idle, 1 captures and then shares, 2 captures to a
// numbered file. A finished or dropped request goes back to -1.
Routine GlobalHelper::CaptureScreenshotRoutine() {
    if (screenshotRequest < 0) co_return;
    // A press made while the first share is opening (up to the frame its sheet opened in) is the same share.
    if (screenshotRequest == 1 && (shareOnItsWay || shareFrame == Engine::Get().time.FrameCount())) {
        // If the file turns up in frame 10, the share routine resumes in frame 11 and sets
        // shareFrame to 11. Presses in frames 10 and 11 are dropped; one in frame 12 goes through.
        screenshotRequest = -1;
        co_return;
    }
    Engine& engine = Engine::Get();
    std::string path = ScreenshotPath();   // the bare "ScreenShot.png" lands in the data directory
    if (screenshotRequest == 2) path = NumberedScreenshotPath(++screenshotCounter);
    FileSystem& files = engine.files();
    // The loop below takes the file's existence as the sign that the capture is done, so a
    // leftover would end the wait at once and the old picture would be shared.
    if (files.Exists(path)) files.Remove(path);
    if (engine.capture) engine.capture->CaptureToFile(path);
    const double t0 = engine.time.Elapsed();
    for (;;) {
        if (files.Exists(path)) {
            if (screenshotRequest == 1 && Instance) {
                // Raised before the routine starts; ShareScreenshotRoutine lowers it one frame
                // later.
                shareOnItsWay = true;
                Instance->StartRoutine(ShareScreenshotRoutine(std::nullopt, std::nullopt));
            }
            screenshotRequest = -1;
            co_return;
        }
        if (Engine::Get().time.Elapsed() - t0 > 5.0) co_return;   // the request stays pending: the next frame tries again
        co_await NextFrame();
    }
}

// --- Share ---

std::string GlobalHelper::DefaultShareText() {
    return GlobalGameHelper::GetShareText() + " " + GlobalGameHelper::GetStoreLink();
}

// An empty text is shared as given, while an empty path counts as none and falls back to
// ScreenshotPath.
Routine GlobalHelper::ShareScreenshotRoutine(std::optional<std::string> text, std::optional<std::string> path) {
    co_await NextFrame();
    // No suspension lies between lowering the flag and noting the frame, so shareFrame takes over
    // from the flag without a gap.
    shareOnItsWay = false;
    shareFrame = Engine::Get().time.FrameCount();
    const std::string image = path && !path->empty() ? *path : ScreenshotPath();
    ShareNative(text ? *text : DefaultShareText(), image, std::string(), std::string());
}

void GlobalHelper::ShareNative(const std::string& text, const std::string& image, const std::string& /*subject*/,
                               const std::string& chooserTitle) {
    // Developer runs open no sheet, though the routine above has still updated its flags.
    if (Engine::Get().DeveloperMode()) return;
    Share().Share(MakeShareIntent(text, image, chooserTitle));
}

// Built on first use and then kept, so a makeShare set after the first share has no effect. A
// factory that is absent or returns null leads to the desktop sheet.
ShareSheet& GlobalHelper::Share() {
    if (!shareSheet_) {
        if (backends.makeShare) shareSheet_ = backends.makeShare();
        if (!shareSheet_)
            shareSheet_ = std::make_unique<DesktopShareSheet>([]() -> Device& { return Engine::Get().device(); }, [](const std::string& image) {
                // The file name only: a full path is long, says little and shows the player's folders.
                ShowMessage(image.empty() ? LocalizationService::Lookup("^share_copied")
                                          : LocalizationService::Lookup("^share_saved", {std::filesystem::path(image).filename().string()}));
            });
    }
    return *shareSheet_;
}

}  // namespace ts
