#include "app/script_runner.h"

#include "platform/device/device.h"
#include "platform/engine/engine.h"
#include "scenes/ui_query.h"
#include "services/localization.h"
#include "services/localization_service.h"
#include "twoplayer/two_player_events.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <charconv>
#include <fstream>
#include <sstream>

namespace ts {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

std::string_view NextWord(std::string_view& s) {
    s = Trim(s);
    size_t end = 0;
    while (end < s.size() && s[end] != ' ' && s[end] != '\t') ++end;
    const std::string_view word = s.substr(0, end);
    s.remove_prefix(end);
    return word;
}

std::optional<double> ParseSeconds(std::string_view s) {
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v < 0) return std::nullopt;
    return v;
}

// "X,Y" in canvas units.
std::optional<Vec2> ParsePoint(std::string_view s) {
    const size_t comma = s.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const std::string_view xs = Trim(s.substr(0, comma)), ys = Trim(s.substr(comma + 1));
    float x = 0, y = 0;
    const auto rx = std::from_chars(xs.data(), xs.data() + xs.size(), x);
    const auto ry = std::from_chars(ys.data(), ys.data() + ys.size(), y);
    if (rx.ec != std::errc() || ry.ec != std::errc() || rx.ptr != xs.data() + xs.size() || ry.ptr != ys.data() + ys.size())
        return std::nullopt;
    return Vec2{x, y};
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool KnownAction(std::string_view a) {
    return a == "tap" || a == "key" || a == "click" || a == "screenshot" || a == "quit" || a == "field" || a == "wait";
}

// "wait EVENT SECONDS": the event name and the longest wait.
std::optional<std::pair<std::string, double>> ParseWait(std::string_view arg) {
    const std::string_view event = NextWord(arg);
    const auto seconds = ParseSeconds(Trim(arg));
    if (event.empty() || !seconds || *seconds <= 0) return std::nullopt;
    return std::pair{std::string(event), *seconds};
}

std::string CheckLine(const ScriptRunner::Line& line) {
    if (!KnownAction(line.action)) return fmt::format("unknown action \"{}\"", line.action);
    if ((line.action == "key" || line.action == "click" || line.action == "screenshot") && line.arg.empty())
        return fmt::format("{} needs an argument", line.action);
    if (line.action == "key" && !ScriptRunner::KeyByName(line.arg)) return fmt::format("unknown key \"{}\"", line.arg);
    if (line.action == "tap" && !line.arg.empty() && !ParsePoint(line.arg)) return fmt::format("bad tap point \"{}\" (X,Y)", line.arg);
    if (line.action == "field" && line.arg.empty()) return "field needs a field name and a text";
    if (line.action == "wait" && !ParseWait(line.arg)) return fmt::format("wait needs an event and seconds above 0, not \"{}\"", line.arg);
    return {};
}

}  // namespace

std::optional<Key> ScriptRunner::KeyByName(std::string_view name) {
    static constexpr std::pair<std::string_view, Key> kKeys[] = {
        {"space", Key::Space}, {"return", Key::Return}, {"enter", Key::Return}, {"escape", Key::Escape},
        {"esc", Key::Escape}, {"back", Key::Back}, {"backspace", Key::Backspace}, {"tab", Key::Tab},
        {"up", Key::Up}, {"down", Key::Down}, {"left", Key::Left}, {"right", Key::Right},
        {"keypad1", Key::Keypad1}, {"1", Key::Alpha1}, {"2", Key::Alpha2}, {"f11", Key::F11},
        {"gamepada", Key::GamepadA}, {"a", Key::GamepadA}, {"gamepadb", Key::GamepadB}, {"b", Key::GamepadB}};
    const std::string lower = Lower(name);
    for (const auto& [n, k] : kKeys)
        if (n == lower) return k;
    return std::nullopt;
}

std::optional<ScriptRunner> ScriptRunner::Parse(std::string_view text, std::string& error) {
    ScriptRunner runner;
    int number = 0;
    double last = 0;
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        std::string_view raw = text.substr(0, nl);
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        ++number;
        std::string_view rest = Trim(raw);
        if (rest.empty() || rest.front() == '#') continue;
        Line line;
        line.number = number;
        const std::string_view secondsWord = NextWord(rest);
        const auto seconds = ParseSeconds(secondsWord);
        if (!seconds) {
            error = fmt::format("line {}: \"{}\" is not a time in seconds", number, secondsWord);
            return std::nullopt;
        }
        if (*seconds < last) {
            error = fmt::format("line {}: {} s comes before the line above ({} s)", number, *seconds, last);
            return std::nullopt;
        }
        last = line.seconds = *seconds;
        line.action = Lower(NextWord(rest));
        line.arg = std::string(Trim(rest));
        if (std::string problem = CheckLine(line); !problem.empty()) {
            error = fmt::format("line {}: {}", number, problem);
            return std::nullopt;
        }
        if (line.action == "wait") last = 0;   // the lines after it count from its end
        runner.lines_.push_back(std::move(line));
    }
    return runner;
}

std::optional<ScriptRunner> ScriptRunner::LoadFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = fmt::format("cannot read the script {}", path);
        return std::nullopt;
    }
    std::stringstream all;
    all << in.rdbuf();
    return Parse(all.str(), error);
}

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
        return Press(engine, line.arg.empty() ? middle : *ParsePoint(line.arg));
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
    if (line.action == "wait") return StartWait(line, engine.time.Realtime());
    engine.RequestQuit();   // quit
    state_ = State::Quit;
    return true;
}

// As a player would: the characters the field takes, up to its length, then the end of editing.
bool ScriptRunner::TypeIntoField(Engine& engine, const Line& line) {
    std::string_view rest = line.arg;
    const std::string_view name = NextWord(rest);
    const std::string_view text = Trim(rest);
    TextField* field = nullptr;
    engine.world.Each<TextField>([&](TextField& f) {
        if (!field && f.object().name == name && f.object().ActiveInHierarchy()) field = &f;
    });
    if (!field) return Fail(line, "no text field of this name on the screen");
    field->text.clear();
    for (const char c : text) {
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
    const auto wait = ParseWait(line.arg);
    waitLine_ = &line;
    waitEvent_ = wait->first;
    waitDeadline_ = now + wait->second;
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
    std::string upper(code);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (upper == "ZH_CN") upper = "ZH";   // simplified Chinese, as players often write it
    if (!LanguageFromCode(upper)) return std::nullopt;
    return upper;
}

bool PlayerSession::Configure(const std::string& languageCode, const std::string& scriptPath, std::string& error) {
    if (!languageCode.empty()) {
        const auto code = LanguageCode(languageCode);
        if (!code) {
            error = fmt::format("unknown language {} (EN, ZH, PL, DE, FR, ES, JP, KO, RU, PT, IT, SE, GR, ZH_TW)", languageCode);
            return false;
        }
        language_ = *code;
    }
    if (!scriptPath.empty()) {
        script_ = ScriptRunner::LoadFile(scriptPath, error);
        if (!script_) return false;
    }
    return true;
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
