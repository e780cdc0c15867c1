#pragma once
// The game without a window: a fixed clock, a seed, scripted input and recorders. The headless
// runs of the game and every test drive the same Engine::Step as the window does.
#include "platform/engine/engine.h"
#include "platform/files/file_system.h"
#include "platform/files/save_writer.h"
#include "platform/headless/recorders.h"
#include "platform/store/key_value_store.h"

#include <memory>
#include <string>

namespace ts {

struct HeadlessOptions {
    std::string dataDirectory;          // required: where the store and files go
    uint64_t seed = 1;
    float frameSeconds = 1.f / 60.f;    // the stepped clock
    int screenWidth = 540, screenHeight = 960;   // the window; a wide one gets a pillarboxed play area
    bool developerMode = false;
    std::string storeFileName = "prefs.store";
    FileSystem* files = nullptr;        // optional: a test's file system (e.g. failing on purpose)
    bool backgroundSaves = kSaveThreadAvailable;   // saves written by a SaveWriter thread, as the game does; false: on the frame
};

class HeadlessGame {
public:
    explicit HeadlessGame(HeadlessOptions options);
    ~HeadlessGame();

    Engine& engine() { return *engine_; }
    RecordingAudio& audio() { return audio_; }
    RecordingDevice& device() { return device_; }
    RecordingCapture& capture() { return *capture_; }
    KeyValueStore& prefs() { return *prefs_; }
    FileSystem& files() { return *files_; }
    SaveWriter* saves() { return writer_.get(); }   // nullptr without background saves
    void WaitForSaves() { if (writer_) writer_->WaitIdle(); }   // what was handed over is on disk (or failed)
    const HeadlessOptions& options() const { return options_; }

    // After Quit: false when the settings and progress of this run are not all on disk (a
    // read-only, full or missing data folder), with the reason logged by the store. With a
    // writer only the wait at quit knows: its result is kept by the quit hook.
    bool SavedEverything() const { return savedAtQuit_ && !prefs_->Dirty() && !prefs_->LastFlushFailed(); }

    void Frame();                               // one frame of frameSeconds
    void Frames(int n);
    void Seconds(float s);                      // as many frames as fit
    // Scripted input, applied to the next frame. Points are canvas units (1024 across the play
    // area), y up.
    void PressAt(Vec2 canvasPoint);
    void MoveTo(Vec2 canvasPoint);
    void ReleaseAt(Vec2 canvasPoint);
    void Tap(Vec2 canvasPoint = {512, 300});    // press, one frame, release, one frame
    void Drag(Vec2 from, Vec2 to, int frames);
    void PressKey(Key k);                       // down this frame, up the next
    Vec2 CanvasToPixels(Vec2 canvasPoint) const;

private:
    HeadlessOptions options_;
    std::unique_ptr<FileSystem> ownFiles_;
    FileSystem* files_;
    std::unique_ptr<SaveWriter> writer_;    // after the files it writes, before the store that feeds it
    std::unique_ptr<KeyValueStore> prefs_;
    RecordingAudio audio_;
    RecordingDevice device_;
    std::unique_ptr<RecordingCapture> capture_;
    std::unique_ptr<Engine> engine_;
    std::vector<Key> releaseNext_;
    bool savedAtQuit_ = true;   // what the quit hook's FlushNow found once every save had its try
};

}  // namespace ts
