// The share text, the capture a share button asks for, and the share that follows it.
#include "services/sharing.h"

#include "platform/device/device.h"
#include "platform/engine/engine.h"
#include "platform/files/file_system.h"
#include "platform/share/desktop_share.h"
#include "services/global_game_helper.h"
#include "services/global_helper.h"
#include "services/localization_service.h"

#include <fmt/format.h>

#include <filesystem>

namespace ts {

// --- Screenshots ---

std::string Sharing::ScreenshotPath() {
    const Engine& engine = Engine::Get();
    if (engine.DeveloperMode()) return engine.DataDirectory() + "/../ScreenShot_0.png";
    return engine.DataDirectory() + "/ScreenShot.png";
}

std::string Sharing::NumberedScreenshotPath(int n) {
    return fmt::format("{}/../ScreenShot_{}.png", Engine::Get().DataDirectory(), n);
}

Routine Sharing::CaptureScreenshotRoutine() {
    Statics& s = statics.value;
    if (s.screenshotRequest < 0) co_return;
    // A press made while the first share is opening (up to the frame its sheet opened in) is the same share.
    if (s.screenshotRequest == 1 && (s.shareOnItsWay || s.shareFrame == Engine::Get().time.FrameCount())) {
        s.screenshotRequest = -1;
        co_return;
    }
    Engine& engine = Engine::Get();
    std::string path = ScreenshotPath();   // the bare "ScreenShot.png" lands in the data directory
    if (s.screenshotRequest == 2) path = NumberedScreenshotPath(++s.screenshotCounter);
    FileSystem& files = engine.files();
    if (files.Exists(path)) files.Remove(path);
    if (engine.capture) engine.capture->CaptureToFile(path);
    const double t0 = engine.time.Elapsed();
    for (;;) {
        if (files.Exists(path)) {
            if (s.screenshotRequest == 1 && GlobalHelper::Instance) {
                s.shareOnItsWay = true;
                GlobalHelper::Instance->StartRoutine(ShareScreenshotRoutine(std::nullopt, std::nullopt));
            }
            s.screenshotRequest = -1;
            co_return;
        }
        if (Engine::Get().time.Elapsed() - t0 > 5.0) co_return;   // the request stays pending: the next frame tries again
        co_await NextFrame();
    }
}

// --- Share ---

std::string Sharing::DefaultShareText() {
    return GlobalGameHelper::GetShareText() + " " + GlobalGameHelper::GetStoreLink();
}

Routine Sharing::ShareScreenshotRoutine(std::optional<std::string> text, std::optional<std::string> path) {
    co_await NextFrame();
    statics.value.shareOnItsWay = false;
    statics.value.shareFrame = Engine::Get().time.FrameCount();
    const std::string image = path && !path->empty() ? *path : ScreenshotPath();
    ShareNative(text ? *text : DefaultShareText(), image, std::string());
}

void Sharing::ShareNative(const std::string& text, const std::string& image, const std::string& chooserTitle) {
    if (Engine::Get().DeveloperMode()) return;
    Sheet().Share(MakeShareIntent(text, image, chooserTitle));
}

ShareSheet& Sharing::Sheet() {
    std::unique_ptr<ShareSheet>& sheet = statics.value.sheet;
    if (!sheet) {
        if (GlobalHelper::backends.makeShare) sheet = GlobalHelper::backends.makeShare();
        if (!sheet)
            sheet = std::make_unique<DesktopShareSheet>([]() -> Device& { return Engine::Get().device(); }, [](const std::string& image) {
                // The file name only: a full path is long, says little and shows the player's folders.
                GlobalHelper::ShowMessage(image.empty() ? LocalizationService::Lookup("^share_copied")
                                                        : LocalizationService::Lookup("^share_saved", {std::filesystem::path(image).filename().string()}));
            });
    }
    return *sheet;
}

}  // namespace ts
