// Runs the render benchmarks as separate processes, in the same run, and judges the game by
// their references: the game's play scene's frame rate against the 500-cube floor and its peak
// memory against the bare clear-and-swap window, and the same scene with the plain cells of
// before (no pads, no caps) as the reference for the look's cost; the whole game program, launched to draw one
// frame and save it (`tapsphere --frames 1 --screenshot F`), against the bare window's launch to
// first frame; and the headless game's one frame on its own clock. The programs take turns, round
// after round (--runs, default 5), at each window size (--sizes, default 540x960,1080x1920), and
// each figure is the median of its runs; --scene-before PATH adds another build's scene program to
// the turns. Run it under
//   xvfb-run -a -s "-screen 0 1080x1920x24" build/release/bench/bench_render_compare
// and for two cores prefix `taskset -c 0,1 env LP_NUM_THREADS=2` (children inherit both).
#include "render_bench_common.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <sched.h>
#include <cstdio>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct Result {
    double fps = 0, firstFrameMs = 0, peakRssMiB = 0, shadedPerPixel = 0, coveredShare = 0;
    bool ok = false;
};

std::string SiblingPath(const char* self, const char* name) {
    std::string dir(self);
    const size_t slash = dir.rfind('/');
    return (slash == std::string::npos ? std::string(".") : dir.substr(0, slash)) + "/" + name;
}

// Starts the program, reads its "key value" lines, and takes its peak RSS from the kernel.
Result RunOnce(const std::string& path, const std::vector<std::string>& args) {
    Result r;
    int out[2];
    if (pipe(out) != 0) return r;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int64_t launched = ts::bench::MonotonicNs();
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return r;
    }
    std::string text;
    char buf[512];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    long long firstNs = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        double value = 0;
        char key[64] = {};
        if (std::sscanf(line.c_str(), "%63s %lf", key, &value) != 2) continue;
        if (std::string(key) == "fps") r.fps = value;
        if (std::string(key) == "shaded_per_pixel") r.shadedPerPixel = value;
        if (std::string(key) == "covered_share") r.coveredShare = value;
        if (std::string(key) == "first_frame_ns") firstNs = std::atoll(line.c_str() + 15);
    }
    r.firstFrameMs = firstNs > 0 ? static_cast<double>(firstNs - launched) * 1e-6 : 0;
    r.peakRssMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && r.fps > 0;
    return r;
}

double MedianOf(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One program of the comparison and every run of it: the programs take turns (A, B, C, A, B, C
// ...), so a busy second of the shared machine falls on all of them rather than on one.
struct Entry {
    const char* name;
    std::string path;
    std::vector<std::string> args;
    std::vector<Result> runs;
    double Median(double Result::*field) const {
        std::vector<double> v;
        for (const auto& r : runs) v.push_back(r.*field);
        return MedianOf(v);
    }
};

bool RunInTurns(std::vector<Entry>& entries, int rounds) {
    for (int round = 0; round < rounds; ++round)
        for (Entry& e : entries) {
            Result r = RunOnce(e.path, e.args);
            if (!r.ok) {
                std::fprintf(stderr, "%s did not run\n", e.path.c_str());
                return false;
            }
            e.runs.push_back(r);
        }
    return true;
}

// The spread of a ratio over the rounds, each round's runs paired: how far one run could mislead.
std::pair<double, double> RatioRange(const Entry& a, const Entry& b) {
    double lo = 1e9, hi = 0;
    for (size_t i = 0; i < a.runs.size() && i < b.runs.size(); ++i) {
        const double q = a.runs[i].fps / b.runs[i].fps;
        lo = std::min(lo, q), hi = std::max(hi, q);
    }
    return {lo, hi};
}

// Launch to exit of a whole program, in milliseconds (negative when it failed), and its peak RSS.
double WallMs(const std::string& path, const std::vector<std::string>& args, double& peakMiB) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int64_t launched = ts::bench::MonotonicNs();
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double ms = static_cast<double>(ts::bench::MonotonicNs() - launched) * 1e-6;
    peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

struct Launch {
    double ms = -1, peakMiB = 0;
};

// Launch to exit of each program, in turns; medians.
std::vector<Launch> MedianWallMs(const std::vector<std::pair<std::string, std::vector<std::string>>>& programs, int rounds) {
    std::vector<std::vector<double>> ms(programs.size()), rss(programs.size());
    for (int round = 0; round < rounds; ++round)
        for (size_t i = 0; i < programs.size(); ++i) {
            double peak = 0;
            const double t = WallMs(programs[i].first, programs[i].second, peak);
            if (t < 0) {
                std::fprintf(stderr, "%s did not run\n", programs[i].first.c_str());
                return std::vector<Launch>(programs.size());
            }
            ms[i].push_back(t);
            rss[i].push_back(peak);
        }
    std::vector<Launch> medians;
    for (size_t i = 0; i < programs.size(); ++i) medians.push_back({MedianOf(ms[i]), MedianOf(rss[i])});
    return medians;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = ts::bench::SecondsArg(argc, argv, 4);
    int runs = 5;
    std::vector<std::string> sizes{"540x960", "1080x1920"};
    std::string before;   // --scene-before PATH: another build's bench_render_scene, run in the same turns
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--scene-before") before = argv[i + 1];
        if (std::string(argv[i]) == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
        if (std::string(argv[i]) == "--sizes") {   // "540x960,1080x1920"
            sizes.clear();
            for (std::string rest = argv[i + 1]; !rest.empty();) {
                const size_t comma = rest.find(',');
                sizes.push_back(rest.substr(0, comma));
                rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
            }
        }
    }
    const std::string secs = std::to_string(seconds);
    const std::string floor = SiblingPath(argv[0], "bench_render_floor"), scene = SiblingPath(argv[0], "bench_render_scene");
    const char* threads = std::getenv("LP_NUM_THREADS");
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    const int cores = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("render benchmarks (vsync off, %d rounds in turns, medians, LP_NUM_THREADS=%s, %d cores, load %.1f at start)\n",
                runs, threads ? threads : "unset", cores, load[0]);
    double bareFirstMs = 0, bareRss = 0, sceneRss = 0;
    for (const std::string& size : sizes) {
        std::vector<Entry> e{
            {"bare clear and swap", floor, {"--mode", "clear", "--seconds", secs, "--window", size}, {}},
            {"500 lit cubes, instanced", floor, {"--mode", "cubes", "--seconds", secs, "--window", size}, {}},
            {"game play scene, level 100", scene, {"--seconds", secs, "--window", size}, {}},
            {"  the same, plain cells", scene, {"--seconds", secs, "--plain-cells", "--window", size}, {}},
        };
        if (!before.empty()) e.push_back({"  the same, before", before, {"--seconds", secs, "--window", size}, {}});
        if (!RunInTurns(e, runs)) return 1;
        std::printf("\nwindow %s\n%-28s %10s %18s %16s\n", size.c_str(), "program", "fps", "first frame (ms)", "peak RSS (MiB)");
        for (const Entry& x : e)
            std::printf("%-28s %10.1f %18.1f %16.1f\n", x.name, x.Median(&Result::fps), x.Median(&Result::firstFrameMs),
                        x.Median(&Result::peakRssMiB));
        const double share = e[2].Median(&Result::fps) / e[1].Median(&Result::fps);
        const double goal = size == "540x960" ? 0.9 : 0.8;
        const auto [lo, hi] = RatioRange(e[2], e[1]);
        std::printf("scene fps / 500-cube fps      %6.1f %%   (goal >= %.0f %%)  %s   (rounds %.1f .. %.1f %%)\n", share * 100,
                    goal * 100, share >= goal ? "met" : "MISSED", lo * 100, hi * 100);
        std::printf("scene overdraw                %6.2f     (fragments shaded a pixel, the sky counting one)\n",
                    e[2].Median(&Result::shadedPerPixel));
        std::printf("cubes cover                   %6.1f %%   of the window (the rest is cleared)\n",
                    e[1].Median(&Result::coveredShare) * 100);
        if (e.size() > 4) {
            const auto [blo, bhi] = RatioRange(e[4], e[1]);
            std::printf("scene before / 500-cube fps   %6.1f %%   (rounds %.1f .. %.1f %%)\n",
                        e[4].Median(&Result::fps) / e[1].Median(&Result::fps) * 100, blo * 100, bhi * 100);
        }
        std::printf("scene fps / plain-cell fps    %6.1f %%   (the pads and caps of the look)\n",
                    e[2].Median(&Result::fps) / e[3].Median(&Result::fps) * 100);
        if (size == sizes.front()) {
            bareFirstMs = e[0].Median(&Result::firstFrameMs);
            bareRss = e[0].Median(&Result::peakRssMiB);
            sceneRss = e[2].Median(&Result::peakRssMiB);
            std::printf("scene bench / bare first frame %5.2f x   (content, main scene, first frame)\n",
                        e[2].Median(&Result::firstFrameMs) / bareFirstMs);
        }
    }
    // The game program itself, from launch to its first frame saved (and its exit), in a scratch
    // save, in turns with the bare window's whole run of one frame.
    const std::string tapsphere = SiblingPath(argv[0], "../tapsphere");
    const auto scratch = std::filesystem::temp_directory_path() / ("ts_bench_start_" + std::to_string(getpid()));
    const std::string shot = (scratch / "first.png").string(), data = (scratch / "data").string();
    const std::vector<Launch> starts = MedianWallMs(
        {{tapsphere, {"--frames", "1", "--screenshot", shot, "--window", "540x960", "--data-dir", data}},
         {tapsphere, {"--headless", "--frames", "1", "--data-dir", data}},
         {floor, {"--mode", "clear", "--frames", "1", "--window", "540x960"}}},
        std::max(runs, 5));
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    const double windowed = starts[0].ms, headless = starts[1].ms, bareRun = starts[2].ms;
    if (windowed < 0 || headless < 0 || bareRun < 0) return 1;
    std::printf("\n%-28s %10s %18.1f\n", "tapsphere, 1 frame + shot", "", windowed);
    std::printf("%-28s %10s %18.1f\n", "tapsphere --headless, 1", "", headless);
    std::printf("%-28s %10s %18.1f\n", "bare window, 1 frame, exit", "", bareRun);
    const double start = windowed / bareFirstMs, rss = sceneRss / bareRss;
    std::printf("game run / bare first frame   %6.2f x   (goal <= 1.3)   %s\n", start, start <= 1.3 ? "met" : "MISSED");
    std::printf("game run / bare run of 1 frame %5.2f x   (both launch to exit)\n", windowed / bareRun);
    const double startRss = starts[0].peakMiB / starts[2].peakMiB;
    std::printf("game run / bare run peak RSS  %6.2f x   (goal <= 1.3)   %s   (%.1f / %.1f MiB)\n", startRss,
                startRss <= 1.3 ? "met" : "MISSED", starts[0].peakMiB, starts[2].peakMiB);
    std::printf("headless game, one frame      %6.1f ms  (goal <= 50)    %s\n", headless, headless <= 50 ? "met" : "MISSED");
    std::printf("scene / bare peak RSS         %6.2f x   (goal <= 1.6)   %s\n", rss, rss <= 1.6 ? "met" : "MISSED");
    getloadavg(load, 3);
    std::printf("load %.1f at the end\n", load[0]);
    return 0;
}
