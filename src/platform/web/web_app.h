#pragma once
// The browser backend's entry: the page's canvas drawn with WebGL 2 around an Engine, one frame
// per animation frame of the browser.
#include "platform/engine/engine.h"
#include "platform/store/save_merge.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ts {

struct BrowserOptions {
    std::string canvas = "#canvas";     // CSS selector of the page's canvas
    std::string dataDirectory = "/data";   // the folder web/saves.js loads from IndexedDB and writes back
    std::string fontDirectory = "/fonts";  // latin.ttf, latin-bold.ttf, cjk.ttf
    uint64_t seed = 1;
    // Another tab of the game writes the same stored folder: what this one writes back is merged
    // into what is stored (by default each file whole, this tab's where it changed it).
    std::function<MergedFolder(const SaveFolderCopies&)> mergeSaves;
    std::function<void(Engine&)> savesReloaded;   // another tab's saves came in: drop what was read of them
};

// Builds the engine on the browser platform, calls boot(engine), then hands the frame to the
// browser and returns: the page keeps the game running. perFrame runs after each frame.
// storageRefused is called once, after boot, when the browser keeps no saves, and again whenever
// writing the saves back has kept failing.
void RunInBrowser(const BrowserOptions& options, const std::function<void(Engine&)>& boot,
                  std::function<void(Engine&)> storageRefused = {}, std::function<void(Engine&)> perFrame = {});

// A one-line notice over the top of the page that fades after a few seconds.
void ShowPageNotice(const std::string& text);

// The page's clock at the first frame of the game's first screen (its loading screen gone), for
// the benchmarks and tests: Module.tsHomeAt.
void MarkPageHome();

}  // namespace ts
