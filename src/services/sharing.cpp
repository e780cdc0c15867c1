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

#include <cstdlib>
#include <filesystem>

namespace ts {

// --- Screenshots ---

std::string Sharing::ScreenshotPath() {
    const Engine& engine = Engine::Get();
    // This is the name NumberedScreenshotPath(0) gives. The counter is raised before use, so
    // numbered captures start at 1 and leave this file alone.
    if (engine.DeveloperMode()) return engine.DataDirectory() + "/../ScreenShot_0.png";
    return engine.DataDirectory() + "/ScreenShot.png";
}

std::string Sharing::NumberedScreenshotPath(int n) {
    return fmt::format("{}/../ScreenShot_{}.png", Engine::Get().DataDirectory(), n);
}

// ScreenShot starts a routine after each frame while a request is pending, so several can be
// waiting in the loop below at once; the first to see the file clears the request for all of them.
Routine Sharing::CaptureScreenshotRoutine() {
    Statics& s = statics.value;
    if (s.screenshotRequest < 0) co_return;
    // A press made while the first share is opening (up to the frame its sheet opened in) is the same share.
    if (s.screenshotRequest == 1 && (s.shareOnItsWay || s.shareFrame == Engine::Get().time.FrameCount())) {
        // Returning here also skips the Remove below, which would delete the image the opening
        // share is about to hand over.
        s.screenshotRequest = -1;
        co_return;
    }
    Engine& engine = Engine::Get();
    std::string path = ScreenshotPath();   // the bare "ScreenShot.png" lands in the data directory
    if (s.screenshotRequest == 2) path = NumberedScreenshotPath(++s.screenshotCounter);
    FileSystem& files = engine.files();
    // The loop below takes the file's existence as the sign that the capture landed, so a leftover
    // from an earlier capture has to go first or it would be shared as the new one.
    if (files.Exists(path)) files.Remove(path);
    if (engine.capture) engine.capture->CaptureToFile(path);
    const double t0 = engine.time.Elapsed();
    for (;;) {
        if (files.Exists(path)) {
            // The request is read again after the wait: if another routine has already set it to
            // -1, no second share starts.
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
    std::string text;
    if (const std::optional<SharedResult>& r = statics.value.lastResult) {
        const std::string score = fmt::format("{}", r->score);
        text = r->levelPlay ? LocalizationService::Lookup("^share_level", {score, fmt::format("{:02}-{:02}", r->world, r->level)})
                            : LocalizationService::Lookup("^share_arcade", {score});
        text += ' ';
    }
    return text + GlobalGameHelper::GetShareText() + " " + GlobalGameHelper::GetStoreLink();
}

void Sharing::NoteResult(const SharedResult& result) { statics.value.lastResult = result; }

std::string Sharing::FolderForPlayer(std::string_view folder, std::string_view home) {
    while (home.size() > 1 && home.back() == '/') home.remove_suffix(1);
    // With home "/home/ann/" the slash is trimmed first, so "/home/ann/Pictures" becomes
    // "~/Pictures" and the home folder itself "~". A home of "/" would match every absolute path,
    // so the folder is then returned unchanged.
    if (home.empty() || home == "/" || !folder.starts_with(home)) return std::string(folder);
    const std::string_view rest = folder.substr(home.size());
    if (!rest.empty() && rest.front() != '/') return std::string(folder);   // "/home/ann2" is not under "/home/ann"
    std::string shown(1, '~');
    shown.append(rest.data(), rest.size());
    return shown;
}

Routine Sharing::ShareScreenshotRoutine(std::optional<std::string> text, std::optional<std::string> path) {
    co_await NextFrame();
    // No wait lies between these two writes: the guard in CaptureScreenshotRoutine passes from the
    // flag to the frame number, so a press later in this frame is still dropped and one in the
    // next frame can share anew.
    statics.value.shareOnItsWay = false;
    statics.value.shareFrame = Engine::Get().time.FrameCount();
    const std::string image = path && !path->empty() ? *path : ScreenshotPath();
    ShareNative(text ? *text : DefaultShareText(), image, std::string());
}

void Sharing::ShareNative(const std::string& text, const std::string& image, const std::string& chooserTitle) {
    if (Engine::Get().DeveloperMode()) return;
    Sheet().Share(MakeShareIntent(text, image, chooserTitle));
}

// The statics own the sheet, so resetting them destroys it; the returned reference must not be
// kept across a reset.
ShareSheet& Sharing::Sheet() {
    std::unique_ptr<ShareSheet>& sheet = statics.value.sheet;
    if (!sheet) {
        if (GlobalHelper::backends.makeShare) sheet = GlobalHelper::backends.makeShare();
        if (!sheet)
            sheet = std::make_unique<DesktopShareSheet>([]() -> Device& { return Engine::Get().device(); }, [](const std::string& image) {
                if (image.empty()) {
                    GlobalHelper::ShowMessage(LocalizationService::Lookup("^share_copied"));
                    return;
                }
                // The player has to find the file to send it: the folder is named, the home folder short.
                const std::filesystem::path file(image);
                const char* home = std::getenv("HOME");
                // FolderForPlayer compares plain text, so the folder is normalised first; an unset
                // HOME goes in as empty and leaves it unshortened.
                GlobalHelper::ShowMessage(LocalizationService::Lookup(
                    "^share_saved", {file.filename().string(), FolderForPlayer(file.parent_path().lexically_normal().string(), home ? home : "")}));
            });
    }
    return *sheet;
}

}  // namespace ts
