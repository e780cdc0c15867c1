#pragma once
// Sharing: the share text, the screen capture a share button asks for and the share that follows
// once the file exists, and the hand-over to the share sheet. GlobalHelper offers these under its
// own names; the message window stays GlobalHelper's.
#include "platform/engine/routine.h"
#include "platform/share/share_sheet.h"
#include "services/static_state.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ts {

// What a share says of the attempt the player just finished.
struct SharedResult {
    int score = 0;
    int world = 0, level = 0;
    bool levelPlay = false;                        // a level of a world, else the arcade
};

class Sharing {
public:
    struct Statics {
        int screenshotRequest = -1;                // -1 none, 1 capture and share, 2 numbered capture
        int screenshotCounter = 0;
        bool shareOnItsWay = false;                // captured, the share sheet opens next frame
        uint64_t shareFrame = 0;                   // the frame the last share sheet opened in
        std::unique_ptr<ShareSheet> sheet;
        std::optional<SharedResult> lastResult;    // the last solo attempt's, which a share tells
    };
    static inline StaticState<Statics> statics{"Sharing"};

    // Developer mode shares nothing; the subject of a send intent is never used, so it is not asked for.
    static void ShareNative(const std::string& text, const std::string& image, const std::string& chooserTitle);
    // One frame later: the text (default: DefaultShareText) with the image (default: the screenshot file).
    static Routine ShareScreenshotRoutine(std::optional<std::string> text, std::optional<std::string> path);
    // Runs after a frame was drawn while a request is pending; a request 1 ends in a share.
    static Routine CaptureScreenshotRoutine();
    static std::string ScreenshotPath();                 // data dir + "/ScreenShot.png" (developer mode: "/../ScreenShot_0.png")
    static std::string NumberedScreenshotPath(int n);    // data dir + "/../ScreenShot_" + n + ".png"
    // The last result's line and a space (when an attempt was played), the share text, a space,
    // the store link.
    static std::string DefaultShareText();
    static void NoteResult(const SharedResult& result);  // kept until the next one
    // A folder as the desktop's notice names it: the home folder written "~".
    static std::string FolderForPlayer(std::string_view folder, std::string_view home);
    static ShareSheet& Sheet();                          // the backend's, else the desktop's; made on first use
};

}  // namespace ts
