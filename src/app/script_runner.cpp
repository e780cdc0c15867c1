#include "app/script_runner.h"

#include "platform/device/device.h"
#include "platform/engine/engine.h"
#include "scenes/ui_query.h"
#include "services/localization.h"
#include "services/localization_service.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <charconv>
#include <cmath>
#include <filesystem>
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

// from_chars reads "nan" and "inf" too; neither is a moment a line could come due at.
std::optional<double> ParseSeconds(std::string_view s) {
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v) || v < 0) return std::nullopt;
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
    if (rx.ec != std::errc() || ry.ec != std::errc() || rx.ptr != xs.data() + xs.size() || ry.ptr != ys.data() + ys.size() ||
        !std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;
    return Vec2{x, y};
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The next line of `text` without its ending (LF, CR LF or CR), taken off the front.
std::string_view TakeLine(std::string_view& text) {
    const size_t end = std::min(text.find_first_of("\r\n"), text.size());
    const std::string_view line = text.substr(0, end);
    size_t skip = end;
    if (skip < text.size()) skip += text.compare(skip, 2, "\r\n") == 0 ? 2 : 1;
    text.remove_prefix(skip);
    return line;
}

bool KnownAction(std::string_view a) { return a == "tap" || a == "key" || a == "click" || a == "screenshot" || a == "quit"; }

std::string CheckLine(const ScriptRunner::Line& line) {
    if (!KnownAction(line.action)) return fmt::format("unknown action \"{}\"", line.action);
    if ((line.action == "key" || line.action == "click" || line.action == "screenshot") && line.arg.empty())
        return fmt::format("{} needs an argument", line.action);
    if (line.action == "key" && !ScriptRunner::KeyByName(line.arg)) return fmt::format("unknown key \"{}\"", line.arg);
    if (line.action == "tap" && !line.arg.empty() && !ParsePoint(line.arg)) return fmt::format("bad tap point \"{}\" (X,Y)", line.arg);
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
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);   // editors on some systems write one
    while (!text.empty()) {
        std::string_view rest = Trim(TakeLine(text));
        ++number;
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
        runner.lines_.push_back(std::move(line));
    }
    return runner;
}

// A folder opens as a stream that reads nothing, which would be an empty script; so would a
// read error half-way. Both are refused rather than run as nothing.
std::optional<ScriptRunner> ScriptRunner::LoadFile(const std::string& path, std::string& error, bool& unreadable) {
    unreadable = false;
    std::error_code ec;
    const bool regular = std::filesystem::is_regular_file(path, ec);
    std::ifstream in;
    if (regular) in.open(path, std::ios::binary);
    std::stringstream all;
    if (in) all << in.rdbuf();
    if (!regular || !in || in.bad()) {
        unreadable = true;
        error = fmt::format("cannot read the script {}: {}", path,
                            std::filesystem::is_directory(path, ec) ? "it is a folder" : "no readable file there");
        return std::nullopt;
    }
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
    engine.RequestQuit();   // quit
    state_ = State::Quit;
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
    while (next_ < lines_.size() && now - start_ + 1e-9 >= lines_[next_].seconds) {
        const Line& line = lines_[next_++];
        if (!Run(engine, line)) return state_;
        if (state_ == State::Quit || pointerHeld_ || keyHeld_) return state_;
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

int PlayerSession::Configure(const std::string& languageCode, const std::string& scriptPath, std::string& error) {
    if (!languageCode.empty()) {
        const auto code = LanguageCode(languageCode);
        if (!code) {
            error = fmt::format("unknown language {} (EN, ZH, PL, DE, FR, ES, JP, KO, RU, PT, IT, SE, GR, ZH_TW)", languageCode);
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
