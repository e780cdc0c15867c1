// Runs a parsed script against the game: one press per frame, in the window and headless alike.
#include "app/script_runner.h"

#include "gameplay/player_controller.h"
#include "platform/device/device.h"
#include "platform/engine/engine.h"
#include "menus/ui_query.h"
#include "services/localization.h"
#include "services/localization_service.h"
#include "twoplayer/two_player_events.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>

namespace ts {

bool ScriptRunner::Fail(const Line& line, std::string message) {
    error_ = fmt::format("script line {}: {} {}: {}", line.number, line.action, line.arg, message);
    state_ = State::Failed;
    return false;
}

bool ScriptRunner::Press(Engine& engine, Vec2 canvasPoint) {
    const float toPixels = static_cast<float>(engine.screen.width) / kCanvasWidth;
    heldAt_ = canvasPoint * toPixels;
    engine.input.PointerPress(heldAt_);
    pointerHeld_ = true;
    return true;
}

void ScriptRunner::ReleasePending(Engine& engine) {
    if (pointerHeld_) engine.input.PointerRelease(heldAt_);
    if (keyHeld_) engine.input.KeyRelease(*keyHeld_);
    pointerHeld_ = false;
    keyHeld_.reset();
}

bool ScriptRunner::Run(Engine& engine, const Line& line) {
    if (line.action == "tap") {
        const Vec2 middle{kCanvasWidth * 0.5f, engine.screen.CanvasHeight() * 0.5f};
        return Press(engine, line.point.value_or(middle));
    }
    if (line.action == "key") {
        keyHeld_ = KeyByName(line.arg);
        engine.input.KeyPress(*keyHeld_);
        return true;
    }
    if (line.action == "click") {
        const bool byKey = line.arg.front() == '^';
        Button* b = byKey ? FindButtonByKey(engine.world, line.arg) : FindButtonByName(engine.world, line.arg);
        if (!b) return Fail(line, byKey ? "no enabled button on the screen shows this key" : "no clickable object of this name on the screen");
        return Press(engine, ButtonCentre(*b));
    }
    if (line.action == "screenshot") {
        if (!engine.capture || !engine.capture->CaptureToFile(line.arg)) return Fail(line, "the frame could not be written");
        return true;
    }
    if (line.action == "field") return TypeIntoField(engine, line);
    if (line.action == "crash") return Crash(line);
    if (line.action == "wait") return StartWait(line, engine.time.Realtime());
    engine.RequestQuit();   // quit
    state_ = State::Quit;
    return true;
}

// The stick's contact with a wall, reported the way the level reports one to the play: the attempt
// ends as at any crash, whatever the shield and the walls around the stick say. Tests use it to
// decide who goes out of a match and when, which steering into walls cannot promise.
bool ScriptRunner::Crash(const Line& line) {
    PlayerController* play = PlayerController::Instance.get();
    if (!play || !InPlay(play->CurrentGameState())) return Fail(line, "no attempt is in play");
    play->level.ReportWallHit();
    return true;
}

// As a player would: the characters the field takes, up to its length, then the end of editing.
bool ScriptRunner::TypeIntoField(Engine& engine, const Line& line) {
    TextField* field = nullptr;
    engine.world.Each<TextField>([&](TextField& f) {
        if (!field && f.object().name == line.name && f.object().ActiveInHierarchy()) field = &f;
    });
    if (!field) return Fail(line, "no text field of this name on the screen");
    field->text.clear();
    for (const char c : line.text) {
        if (field->digitsOnly && (c < '0' || c > '9')) continue;
        if (field->text.size() < field->maxLength) field->text.push_back(c);
    }
    if (field->label) field->label->SetText(field->text);
    field->focused = false;
    if (field->onEndEdit) {
        auto endEdit = field->onEndEdit;   // the handler may replace the field's handler
        endEdit(field->text);
    }
    return true;
}

void ScriptRunner::NoteEvent(std::string_view name) {
    if (eventsSeen_.size() >= 4096) eventsSeen_.erase(eventsSeen_.begin(), eventsSeen_.begin() + 2048);   // a long match without waits
    eventsSeen_.emplace_back(name);
}

bool ScriptRunner::StartWait(const Line& line, double now) {
    waitLine_ = &line;
    waitEvent_ = line.name;
    waitDeadline_ = now + line.limit;
    return true;
}

bool ScriptRunner::WaitGoesOn(double now) {
    if (!waitLine_) return false;
    if (std::find(eventsSeen_.begin(), eventsSeen_.end(), waitEvent_) != eventsSeen_.end()) {
        waitLine_ = nullptr;
        eventsSeen_.clear();
        start_ = now;   // the lines after the wait count from here
        return false;
    }
    if (now + 1e-9 < waitDeadline_) return true;
    const Line& line = *waitLine_;
    waitLine_ = nullptr;
    Fail(line, fmt::format("no {} event within the time", waitEvent_));
    return true;
}

ScriptRunner::State ScriptRunner::AfterFrame(Engine& engine) {
    if (state_ != State::Running) return state_;
    const double now = engine.time.Realtime();
    if (start_ < 0) start_ = now;
    // A press lasts one frame; the next line waits for the frame after its release.
    if (pointerHeld_ || keyHeld_) {
        ReleasePending(engine);
        return state_;
    }
    if (WaitGoesOn(now)) return state_;
    while (next_ < lines_.size() && now - start_ + 1e-9 >= lines_[next_].seconds) {
        const Line& line = lines_[next_++];
        if (!Run(engine, line)) return state_;
        if (state_ == State::Quit || pointerHeld_ || keyHeld_) return state_;
        if (WaitGoesOn(now)) return state_;
    }
    if (next_ >= lines_.size() && state_ == State::Running) state_ = State::Finished;   // no press is pending here
    return state_;
}

// ---- The session ---------------------------------------------------------------------------------

std::optional<std::string> PlayerSession::LanguageCode(std::string_view code) {
    const auto language = LanguageFromTag(code);
    if (!language) return std::nullopt;
    return std::string(ts::LanguageCode(*language));
}

int PlayerSession::Configure(const std::string& languageCode, const std::string& scriptPath, std::string& error) {
    if (!languageCode.empty()) {
        const auto code = LanguageCode(languageCode);
        if (!code) {
            error = fmt::format("unknown language \"{}\": use one of {}", languageCode, AcceptedLanguageTags());
            return 2;
        }
        language_ = *code;
    }
    if (!scriptPath.empty()) {
        bool unreadable = false;
        script_ = ScriptRunner::LoadFile(scriptPath, error, unreadable);
        if (!script_) return unreadable ? 1 : 2;
    }
    return 0;
}

void PlayerSession::Boot(Engine& /*engine*/) {
    if (!language_.empty()) LocalizationService::SetLanguage(language_);
    if (script_)
        TwoPlayerEvents::AddListener([this](std::string_view name, std::string_view) {
            if (script_) script_->NoteEvent(name);
        });
}

void PlayerSession::AfterFrame(Engine& engine) {
    if (!script_ || script_->state() != ScriptRunner::State::Running) return;
    if (script_->AfterFrame(engine) == ScriptRunner::State::Failed) {
        std::fprintf(stderr, "tapsphere: %s\n", script_->Error().c_str());
        engine.RequestQuit();
    }
}

bool PlayerSession::Done() const { return script_ && script_->state() != ScriptRunner::State::Running; }

}  // namespace ts
