/*
 * Turns an event into one line of text and hands it to each registered listener in turn.
 */
#include "twoplayer/two_player_events.h"

#include <fmt/format.h>

namespace ts {
namespace {

void AppendEscaped(std::string& out, std::string_view value) {
    for (const char c : value) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test below
        // 0x20, so UTF-8 text would be escaped.
        const auto u = static_cast<unsigned char>(c);
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (u < 0x20 || u == 0x7F) out += fmt::format("\\x{:02X}", u);
        else out.push_back(c);
    }
}

}  // namespace

// For example, name "search" with the field step=2 gives "event search step=2".
std::string TwoPlayerEvents::Format(std::string_view name, std::initializer_list<Field> fields) {
    std::string line = "event ";
    AppendEscaped(line, name);
    for (const auto& [key, value] : fields) {
        line.push_back(' ');
        line.append(key);
        line.push_back('=');
        AppendEscaped(line, value);
    }
    return line;
}

void TwoPlayerEvents::Emit(std::string_view name, std::initializer_list<Field> fields) {
    if (Listeners().empty()) return;
    const std::string line = Format(name, fields);
    // A listener may add another (a script starting to wait): walk by index.
    for (size_t i = 0; i < Listeners().size(); ++i) {
        // Called through a copy, since adding a listener during the call may reallocate the vector
        // and move the stored one.
        Listener listener = Listeners()[i];
        listener(name, line);
    }
}

}  // namespace ts
