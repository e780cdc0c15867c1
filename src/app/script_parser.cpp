// The script's text: lines, times, actions and their arguments, checked before anything runs.
#include "app/script_runner.h"

#include "platform/engine/input.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

namespace ts {

namespace {

// The result is a view into the caller's text, so that text must outlive it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Takes the first word off the front of s and leaves the rest, leading blanks included. With
// nothing left it returns an empty word, which callers treat as missing.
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
    // The number must fill the whole word: "1.5" passes, while "1.5s", "-1" and an empty word do
    // not.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v) || v < 0) return std::nullopt;
    return v;
}

// "X,Y" in canvas units.
std::optional<Vec2> ParsePoint(std::string_view s) {
    const size_t comma = s.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    // Both sides are trimmed, so "100, 200" reads the same as "100,200".
    const std::string_view xs = Trim(s.substr(0, comma)), ys = Trim(s.substr(comma + 1));
    float x = 0, y = 0;
    const auto rx = std::from_chars(xs.data(), xs.data() + xs.size(), x);
    const auto ry = std::from_chars(ys.data(), ys.data() + ys.size(), y);
    // Each number must reach the end of its side: in "1,2,3" the second side is "2,3", which stops
    // at its comma and is refused.
    if (rx.ec != std::errc() || ry.ec != std::errc() || rx.ptr != xs.data() + xs.size() || ry.ptr != ys.data() + ys.size() ||
        !std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;
    return Vec2{x, y};
}

// Changes ASCII letters only, so the result does not depend on the locale.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The next line of `text` without its ending (LF, CR LF or CR), taken off the front.
std::string_view TakeLine(std::string_view& text) {
    // Without a line ending find_first_of gives npos, which min cuts to the text's length: the
    // last line needs no ending.
    const size_t end = std::min(text.find_first_of("\r\n"), text.size());
    const std::string_view line = text.substr(0, end);
    size_t skip = end;
    // CR LF counts as one ending: "a\r\nb" has end 1 and skip 3, leaving "b". Taking at least one
    // character from any text that is not empty is what lets Parse's loop finish.
    if (skip < text.size()) skip += text.compare(skip, 2, "\r\n") == 0 ? 2 : 1;
    text.remove_prefix(skip);
    return line;
}

// Names are compared in lower case, as Parse stores them. ScriptRunner::Run treats whatever it has
// no branch for as quit, so a name added here needs a branch there too.
bool KnownAction(std::string_view a) {
    return a == "tap" || a == "key" || a == "click" || a == "screenshot" || a == "quit" || a == "field" || a == "wait" ||
           a == "crash";
}

// "wait EVENT SECONDS": the event name and the longest wait, finite and above 0.
std::optional<std::pair<std::string, double>> ParseWait(std::string_view arg) {
    // arg is a copy of the view, so taking the event off it leaves the caller's text whole. In
    // "wait 10" the 10 becomes the event and the seconds are missing, so the line is refused.
    const std::string_view event = NextWord(arg);
    const auto seconds = ParseSeconds(Trim(arg));
    if (event.empty() || !seconds || *seconds <= 0) return std::nullopt;
    return std::pair{std::string(event), *seconds};
}

// Returns an empty string for a good line, otherwise the problem without its line number, which
// Parse adds. Later steps rely on what passes here: Run looks at the first character of a click's
// argument and dereferences the key found by name, both without checking again.
std::string CheckLine(const ScriptRunner::Line& line) {
    if (!KnownAction(line.action)) return fmt::format("unknown action \"{}\"", line.action);
    if ((line.action == "key" || line.action == "click" || line.action == "screenshot") && line.arg.empty())
        return fmt::format("{} needs an argument", line.action);
    if (line.action == "key" && !ScriptRunner::KeyByName(line.arg)) return fmt::format("unknown key \"{}\"", line.arg);
    // A tap without a point is fine: it presses the middle of the canvas.
    if (line.action == "tap" && !line.arg.empty() && !ParsePoint(line.arg)) return fmt::format("bad tap point \"{}\" (X,Y)", line.arg);
    if (line.action == "field" && line.arg.empty()) return "field needs a field name and a text";
    if (line.action == "wait" && !ParseWait(line.arg)) return fmt::format("wait needs an event and seconds above 0, not \"{}\"", line.arg);
    return {};
}

}  // namespace

// Used both to check a line and to carry it out, so the two cannot disagree on a name. Several
// names may give one key, as "return" and "enter" do, and case does not matter.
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
    // Counts blank lines and comments too, so that errors name the line an editor shows.
    int number = 0;
    double last = 0;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);   // editors on some systems write one
    while (!text.empty()) {
        std::string_view rest = Trim(TakeLine(text));
        ++number;
        // A # opens a comment only at the start of a line; further on it belongs to the argument.
        if (rest.empty() || rest.front() == '#') continue;
        Line line;
        line.number = number;
        const std::string_view secondsWord = NextWord(rest);
        const auto seconds = ParseSeconds(secondsWord);
        if (!seconds) {
            error = fmt::format("line {}: \"{}\" is not a time in seconds", number, secondsWord);
            return std::nullopt;
        }
        // The runner takes lines in file order and stops at the first one not yet due, so a time
        // may repeat but not go back.
        if (*seconds < last) {
            error = fmt::format("line {}: {} s comes before the line above ({} s)", number, *seconds, last);
            return std::nullopt;
        }
        last = line.seconds = *seconds;
        // Only the action is lowered; the argument keeps its case, since it may be a path, an
        // object's name or text to type.
        line.action = Lower(NextWord(rest));
        line.arg = std::string(Trim(rest));
        if (std::string problem = CheckLine(line); !problem.empty()) {
            error = fmt::format("line {}: {}", number, problem);
            return std::nullopt;
        }
        // Taken apart here, once: the runner only carries the line out.
        if (line.action == "tap" && !line.arg.empty()) line.point = ParsePoint(line.arg);
        if (line.action == "field") {
            std::string_view fieldArg = line.arg;
            // The first word names the field and the rest is typed, inner spaces included: "Name
            // Ann Lee" gives the name "Name" and the text "Ann Lee".
            line.name = std::string(NextWord(fieldArg));
            line.text = std::string(Trim(fieldArg));
        }
        if (line.action == "wait") {
            const auto wait = ParseWait(line.arg);
            // No check is needed here, as CheckLine has already refused a line whose wait does not
            // parse.
            line.name = wait->first;
            line.limit = wait->second;
            // After "5 wait EVENT 10" a line at 0 is therefore in order, and comes due as soon as
            // the event is seen.
            last = 0;   // the lines after it count from its end
        }
        runner.lines_.push_back(std::move(line));
    }
    return runner;
}

// A folder opens as a stream that reads nothing, which would be an empty script; so would a
// read error half-way. Both are refused rather than run as nothing.
std::optional<ScriptRunner> ScriptRunner::LoadFile(const std::string& path, std::string& error, bool& unreadable) {
    // Tells the two failures apart: PlayerSession::Configure returns 1 for a file that cannot be
    // read and 2 for a script with a mistake in it.
    unreadable = false;
    std::error_code ec;
    const bool regular = std::filesystem::is_regular_file(path, ec);
    std::ifstream in;
    // Opened as binary so that line endings arrive as written; TakeLine handles each kind.
    if (regular) in.open(path, std::ios::binary);
    std::stringstream all;
    if (in) all << in.rdbuf();
    // An empty regular file gets through, since copying nothing marks the string stream as failed
    // and not the file's: it becomes a script without lines.
    if (!regular || !in || in.bad()) {
        unreadable = true;
        error = fmt::format("cannot read the script {}: {}", path,
                            std::filesystem::is_directory(path, ec) ? "it is a folder" : "no readable file there");
        return std::nullopt;
    }
    return Parse(all.str(), error);
}

}  // namespace ts
