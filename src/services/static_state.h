#pragma once
// Static state in one place. A class keeps all its statics in one struct whose member defaults are
// the first-start values, held in a StaticState<T>. Each StaticState enrols itself where it is
// defined, so ResetAllStaticState puts every class back (by assigning a fresh T) without a list
// that a new class could be missing from.
#include <string_view>
#include <vector>

namespace ts {

class StaticStateRegistry {
public:
    using ResetFn = void (*)(void* state);
    static void Enrol(std::string_view owner, void* state, ResetFn reset);
    static void ResetAll();
    static std::vector<std::string_view> Owners();   // every class enrolled so far, in enrolment order
};

template <class T>
class StaticState {
public:
    explicit StaticState(std::string_view owner) {
        StaticStateRegistry::Enrol(owner, this, [](void* state) { static_cast<StaticState*>(state)->Reset(); });
    }
    StaticState(const StaticState&) = delete;
    StaticState& operator=(const StaticState&) = delete;

    void Reset() { value = T{}; }   // this class alone back to its first-start values

    T value{};
};

// Every class's statics back to their first-start values, as on a new install.
inline void ResetAllStaticState() { StaticStateRegistry::ResetAll(); }

}  // namespace ts
