// The registry of every class's static state.
#include "services/static_state.h"

namespace ts {
namespace {

struct Entry {
    std::string_view owner;
    void* state;
    StaticStateRegistry::ResetFn reset;
};

// Made on first use: the enrolments run during static initialisation, in no fixed order.
std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}

}  // namespace

void StaticStateRegistry::Enrol(std::string_view owner, void* state, ResetFn reset) {
    Entries().push_back({owner, state, reset});
}

void StaticStateRegistry::ResetAll() {
    for (const Entry& e : Entries()) e.reset(e.state);
}

std::vector<std::string_view> StaticStateRegistry::Owners() {
    std::vector<std::string_view> owners;
    for (const Entry& e : Entries()) owners.push_back(e.owner);
    return owners;
}

}  // namespace ts
