#pragma once
// What the render benchmark programs share: the monotonic clock their driver compares against,
// and how each reports (one "key value" line per figure on stdout).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <time.h>

namespace ts::bench {

inline int64_t MonotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

inline void Report(const char* key, double value) {
    std::printf("%s %.3f\n", key, value);
    std::fflush(stdout);
}

inline void ReportNs(const char* key, int64_t ns) {
    std::printf("%s %lld\n", key, static_cast<long long>(ns));
    std::fflush(stdout);
}

// --seconds S: how long to measure after the warm-up (default 4).
inline double SecondsArg(int argc, char** argv, double fallback = 4) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--seconds") == 0) return std::atof(argv[i + 1]);
    return fallback;
}

inline std::string ModeArg(int argc, char** argv, const char* fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--mode") == 0) return argv[i + 1];
    return fallback;
}

// Counts frames over a measuring window that opens after a warm-up.
class FpsMeter {
public:
    FpsMeter(double warmupSeconds, double seconds) : warmup_(warmupSeconds), seconds_(seconds), start_(MonotonicNs()) {}
    bool Frame() {   // false once the window has been measured
        const double t = static_cast<double>(MonotonicNs() - start_) * 1e-9;
        if (t < warmup_) return true;
        if (frames_ == 0) measureStart_ = MonotonicNs();
        ++frames_;
        return t < warmup_ + seconds_;
    }
    double Fps() const {
        const double span = static_cast<double>(MonotonicNs() - measureStart_) * 1e-9;
        return span > 0 ? static_cast<double>(frames_ - 1) / span : 0;
    }

private:
    double warmup_, seconds_;
    int64_t start_, measureStart_ = 0;
    long frames_ = 0;
};

}  // namespace ts::bench
