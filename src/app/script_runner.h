#pragma once
// Drives the game as a player would, from a script of lines "SECONDS ACTION [ARG]":
//   2.0 click ^play          the enabled button whose label shows that key (or the object of that name)
//   3.5 tap                  a tap in the middle of the play area ("tap X,Y": at that canvas point,
//                            X 0..1024 from the play area's left edge, Y up from its bottom edge)
//   4   key Escape           a key press (Space, Enter, Escape, Back, GamepadA, GamepadB, ...)
//   6   screenshot shot.png  the frame just drawn, as a PNG
//   9   quit
//   1   field NameField Ann  types the text into the named text field and ends editing
//   2   wait match_found 20  waits up to 20 s until that two-player event was printed (since the
//                            last wait ended), else the run fails with this line
//   1   crash                the stick hits a wall now, shield or not: the attempt in play ends
//                            as at a crash (outside an attempt the run fails with this line)
// SECONDS counts from the first frame, and after a wait from the moment the wait ended, so
// scripted two-player sessions need no guessed timings; lines run in order, one press at a time.
// Blank lines and lines starting with '#' are skipped; lines may end in LF, CR LF or CR, and a
// byte-order mark at the start is ignored. A line that cannot be carried out stops the run with its
// line number. The runner is called once per frame, after the frame, in the window, under Xvfb
// and headless alike.
#include "platform/engine/math.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

class Engine;
enum class Key;

class ScriptRunner {
public:
    enum class State { Running, Finished, Quit, Failed };
    struct Line {
        int number = 0;
        double seconds = 0;
        std::string action, arg;
        std::optional<Vec2> point;   // "tap X,Y"
        std::string name;            // "field NAME TEXT": the field; "wait EVENT SECONDS": the event
        std::string text;            // "field NAME TEXT": what is typed
        double limit = 0;            // "wait EVENT SECONDS": the longest wait
    };

    // nullopt and "line N: ..." in `error` for a script that does not parse.
    static std::optional<ScriptRunner> Parse(std::string_view text, std::string& error);
    // As Parse; `unreadable` tells a path that is no readable file (a folder, a missing or
    // unreadable file) from a script that does not parse.
    static std::optional<ScriptRunner> LoadFile(const std::string& path, std::string& error, bool& unreadable);
    static std::optional<Key> KeyByName(std::string_view name);   // case-insensitive; "Enter" is Return

    State AfterFrame(Engine& engine);            // the lines that are due; input for the next frame
    void NoteEvent(std::string_view name);       // a two-player event was printed
    State state() const { return state_; }
    const std::string& Error() const { return error_; }   // "script line N: ..." once Failed
    const std::vector<Line>& Lines() const { return lines_; }

private:
    bool Run(Engine& engine, const Line& line);  // false: failed, error_ set
    bool Fail(const Line& line, std::string message);
    bool Press(Engine& engine, Vec2 canvasPoint);
    bool TypeIntoField(Engine& engine, const Line& line);
    bool Crash(const Line& line);
    bool StartWait(const Line& line, double now);
    bool WaitGoesOn(double now);                 // true while the wait holds the script
    void ReleasePending(Engine& engine);

    std::vector<Line> lines_;
    size_t next_ = 0;
    double start_ = -1;
    State state_ = State::Running;
    std::string error_;
    bool pointerHeld_ = false;
    Vec2 heldAt_{0, 0};
    std::optional<Key> keyHeld_;
    std::vector<std::string> eventsSeen_;        // names since the last wait ended
    const Line* waitLine_ = nullptr;             // the wait in progress
    std::string waitEvent_;
    double waitDeadline_ = 0;
};

// What --lang and --script add to a run: the language set as the language list would, once the
// content exists, and the script driven after every frame. Its errors go to stderr.
class PlayerSession {
public:
    // The process's exit code when it cannot start, with a message in `error`: 2 for an unknown
    // language code or a script that does not parse, 1 for a script file that cannot be read;
    // 0 when configured.
    int Configure(const std::string& languageCode, const std::string& scriptPath, std::string& error);
    void Boot(Engine& engine);                  // after the content is registered
    void AfterFrame(Engine& engine);            // the script's lines; a failed line asks the game to quit
    bool HasScript() const { return script_.has_value(); }
    bool Done() const;                          // the script quit, finished or failed
    bool Failed() const { return script_ && script_->state() == ScriptRunner::State::Failed; }

    static std::optional<std::string> LanguageCode(std::string_view code);   // "de", "ZH_CN", "zh-Hant" -> "DE", "ZH", "ZH_TW"

private:
    std::string language_;
    std::optional<ScriptRunner> script_;
};

}  // namespace ts
