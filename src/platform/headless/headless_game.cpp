// Running the game without a window: a fixed clock, a seed, scripted input and recorders.
#include "platform/headless/headless_game.h"

#include "platform/engine/log.h"

namespace ts {

// Built in order of dependence: files, writer, store, then the engine, which is handed plain
// pointers to them. The quit hook and the audio clock capture this, so the object has to stay
// where it was built.
HeadlessGame::HeadlessGame(HeadlessOptions options) : options_(std::move(options)) {
    // A file system passed in is borrowed and must outlive this object; ownFiles_ then stays
    // empty.
    if (options_.files) {
        files_ = options_.files;
    } else {
        ownFiles_ = MakeDiskFileSystem();
        files_ = ownFiles_.get();
    }
    const bool writable = CanWriteIn(*files_, options_.dataDirectory);
    if (options_.backgroundSaves) writer_ = std::make_unique<SaveWriter>(*files_);
    prefs_ = std::make_unique<KeyValueStore>(*files_, options_.dataDirectory + "/" + options_.storeFileName);
    prefs_->Load();
    prefs_->UseWriter(writer_.get());
    capture_ = std::make_unique<RecordingCapture>(*files_);
    Platform p;
    p.files = files_;
    p.prefs = prefs_.get();
    p.audio = &audio_;
    p.device = &device_;
    p.capture = capture_.get();
    p.dataDirectory = options_.dataDirectory;
    p.dataDirectoryWritable = writable;
    p.developerMode = options_.developerMode;
    engine_ = std::make_unique<Engine>(p, options_.seed);
    engine_->AddQuitHook([this] {   // the settings are this backend's to keep
        savedAtQuit_ = prefs_->FlushNow();
        if (!savedAtQuit_) Log::Warn("could not save settings at quit");
    });
    engine_->SetWindowSize(options_.screenWidth, options_.screenHeight);
    audio_.clock = [this] { return engine_->time.Elapsed(); };
}

HeadlessGame::~HeadlessGame() {
    // The clock reads through engine_, which is already null while reset destroys the engine, so
    // it is detached first.
    audio_.clock = nullptr;
    engine_.reset();
}

void HeadlessGame::Frame() {
    engine_->Step(options_.frameSeconds);
    // Released after the step, so the engine sees the key down for one whole step and up in the
    // next.
    for (Key k : releaseNext_) engine_->input.KeyRelease(k);
    releaseNext_.clear();
}

void HeadlessGame::Frames(int n) {
    for (int i = 0; i < n && !engine_->QuitRequested(); ++i) Frame();
}

// Rounds to the nearest frame: at 1/60 s, 0.03 s is 1.8 frames and runs 2. Plain truncation could
// also lose a frame when the division lands just under a whole number.
void HeadlessGame::Seconds(float s) { Frames(static_cast<int>(s / options_.frameSeconds + 0.5f)); }

Vec2 HeadlessGame::CanvasToPixels(Vec2 p) const {
    // One factor serves both axes: at a width of 540, (512, 300) becomes about (270, 158).
    return p * (static_cast<float>(engine_->screen.width) / kCanvasWidth);
}

void HeadlessGame::PressAt(Vec2 p) { engine_->input.PointerPress(CanvasToPixels(p)); }
void HeadlessGame::MoveTo(Vec2 p) { engine_->input.PointerMove(CanvasToPixels(p)); }
void HeadlessGame::ReleaseAt(Vec2 p) { engine_->input.PointerRelease(CanvasToPixels(p)); }

void HeadlessGame::Tap(Vec2 p) {
    PressAt(p);
    // Without this step, press and release would both reach the engine in the same frame.
    Frame();
    ReleaseAt(p);
    Frame();
}

// Takes frames + 2 steps. Four frames from x 0 to 100 move to 25, 50, 75 and 100, so the pointer
// is at the target before the release; with zero frames the loop and its division are skipped.
void HeadlessGame::Drag(Vec2 from, Vec2 to, int frames) {
    PressAt(from);
    Frame();
    for (int i = 1; i <= frames; ++i) {
        MoveTo(from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)));
        Frame();
    }
    ReleaseAt(to);
    Frame();
}

void HeadlessGame::PressKey(Key k) {
    engine_->input.KeyPress(k);
    releaseNext_.push_back(k);
}

}  // namespace ts
