#pragma once
// The two-player mode's events as one line each, "event NAME key=value ...", for --log-events
// and for scripts that wait on them. Listeners run on the main thread, where events happen.
#include "services/static_state.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ts {

class TwoPlayerEvents {
public:
    using Listener = std::function<void(std::string_view name, std::string_view line)>;
    using Field = std::pair<std::string_view, std::string_view>;

    // Values are written as they are, except that line breaks, tabs and other control
    // characters become "\n", "\t" or "\xNN": one event is always one line.
    static std::string Format(std::string_view name, std::initializer_list<Field> fields);
    static void Emit(std::string_view name, std::initializer_list<Field> fields);
    static bool Listening() { return !Listeners().empty(); }

    static void AddListener(Listener listener) { Listeners().push_back(std::move(listener)); }

    struct Statics {
        std::vector<Listener> listeners;
    };
    static inline StaticState<Statics> statics{"TwoPlayerEvents"};

private:
    static std::vector<Listener>& Listeners() { return statics.value.listeners; }
};

}  // namespace ts
