#pragma once
// Which cores a benchmark's parts run on: a list like "0-3,8" read from a flag, and pinning of
// the calling thread (threads it starts afterwards inherit it) or of a child before its exec.
#include <sched.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ts::bench {

class CpuList {
public:
    // "0-3,8": nullopt for anything else, or for a core past what a cpu_set_t holds.
    static std::optional<CpuList> Parse(std::string_view text) {
        CpuList list;
        while (!text.empty()) {
            const size_t comma = text.find(',');
            const std::string_view part = text.substr(0, comma);
            text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
            const size_t dash = part.find('-');
            const auto first = Number(part.substr(0, dash));
            const auto last = dash == std::string_view::npos ? first : Number(part.substr(dash + 1));
            if (!first || !last || *last < *first) return std::nullopt;
            for (int c = *first; c <= *last; ++c) list.cpus_.push_back(c);
        }
        if (list.cpus_.empty()) return std::nullopt;
        return list;
    }

    bool empty() const { return cpus_.empty(); }
    int Nth(size_t i) const { return cpus_[i % cpus_.size()]; }
    cpu_set_t Set() const {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int c : cpus_) CPU_SET(c, &set);
        return set;
    }
    std::string Text() const {
        if (cpus_.empty()) return "any";
        std::string t;
        for (int c : cpus_) t += (t.empty() ? "" : ",") + std::to_string(c);
        return t;
    }

private:
    static std::optional<int> Number(std::string_view s) {
        if (s.empty() || s.size() > 4) return std::nullopt;
        int n = 0;
        for (char ch : s) {
            if (ch < '0' || ch > '9') return std::nullopt;
            n = n * 10 + (ch - '0');
        }
        if (n >= CPU_SETSIZE) return std::nullopt;
        return n;
    }
    std::vector<int> cpus_;
};

// Pins the calling thread (or, after fork, the child); false when the system refused.
inline bool PinThisThread(const CpuList& cpus) {
    if (cpus.empty()) return true;
    const cpu_set_t set = cpus.Set();
    return sched_setaffinity(0, sizeof set, &set) == 0;
}
inline bool PinThisThread(int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

// The threads started while it lives run on cpus (they inherit the mask); the old mask after.
class ScopedAffinity {
public:
    explicit ScopedAffinity(const CpuList& cpus) {
        sched_getaffinity(0, sizeof old_, &old_);
        PinThisThread(cpus);
    }
    ~ScopedAffinity() { sched_setaffinity(0, sizeof old_, &old_); }
    ScopedAffinity(const ScopedAffinity&) = delete;
    ScopedAffinity& operator=(const ScopedAffinity&) = delete;

private:
    cpu_set_t old_;
};

}  // namespace ts::bench
