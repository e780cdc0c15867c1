// Runs the render benchmarks as separate processes, in the same run, and judges the game by
// their references: the game's play scene's frame rate against the 500-cube floor and its peak
// memory against the bare clear-and-swap window, and the same scene with the plain cells of
// before (no pads, no caps) as the reference for the look's cost; the whole game program, launched to draw one
// frame and save it (`tapsphere --frames 1 --screenshot F`), against the bare window's launch to
// first frame; and the headless game's one frame on its own clock. Run it under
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
    double fps = 0, firstFrameMs = 0, peakRssMiB = 0;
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
        if (std::string(key) == "first_frame_ns") firstNs = std::atoll(line.c_str() + 15);
    }
    r.firstFrameMs = firstNs > 0 ? static_cast<double>(firstNs - launched) * 1e-6 : 0;
    r.peakRssMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && r.fps > 0;
    return r;
}

// The median of several runs, figure by figure: one slow start or busy second does not decide.
Result Median(const std::string& path, const std::vector<std::string>& args, int runs) {
    std::vector<Result> all;
    for (int i = 0; i < runs; ++i) {
        Result r = RunOnce(path, args);
        if (!r.ok) {
            std::fprintf(stderr, "%s did not run\n", path.c_str());
            return r;
        }
        all.push_back(r);
    }
    auto mid = [&](double Result::*field) {
        std::vector<double> v;
        for (const auto& r : all) v.push_back(r.*field);
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    Result m;
    m.fps = mid(&Result::fps);
    m.firstFrameMs = mid(&Result::firstFrameMs);
    m.peakRssMiB = mid(&Result::peakRssMiB);
    m.ok = true;
    return m;
}

// Launch to exit of a whole program, in milliseconds; negative when it failed.
double WallMs(const std::string& path, const std::vector<std::string>& args) {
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
    waitpid(pid, &status, 0);
    const double ms = static_cast<double>(ts::bench::MonotonicNs() - launched) * 1e-6;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

double MedianWallMs(const std::string& path, const std::vector<std::string>& args, int runs) {
    std::vector<double> all;
    for (int i = 0; i < runs; ++i) {
        const double ms = WallMs(path, args);
        if (ms < 0) {
            std::fprintf(stderr, "%s did not run\n", path.c_str());
            return -1;
        }
        all.push_back(ms);
    }
    std::sort(all.begin(), all.end());
    return all[all.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = ts::bench::SecondsArg(argc, argv, 4);
    int runs = 3;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
    const std::string secs = std::to_string(seconds);
    const std::string floor = SiblingPath(argv[0], "bench_render_floor"), scene = SiblingPath(argv[0], "bench_render_scene");
    const Result bare = Median(floor, {"--mode", "clear", "--seconds", secs}, runs);
    const Result cubes = Median(floor, {"--mode", "cubes", "--seconds", secs}, runs);
    const Result game = Median(scene, {"--seconds", secs}, runs);
    const Result plain = Median(scene, {"--seconds", secs, "--plain-cells"}, runs);
    if (!bare.ok || !cubes.ok || !game.ok || !plain.ok) return 1;
    // The game program itself, from launch to its first frame saved (and its exit), in a scratch save.
    const std::string tapsphere = SiblingPath(argv[0], "../tapsphere");
    const auto scratch = std::filesystem::temp_directory_path() / ("ts_bench_start_" + std::to_string(getpid()));
    const std::string shot = (scratch / "first.png").string(), data = (scratch / "data").string();
    const int startRuns = std::max(runs, 5);
    const double windowed = MedianWallMs(tapsphere, {"--frames", "1", "--screenshot", shot, "--window", "540x960",
                                                     "--data-dir", data}, startRuns);
    const double headless = MedianWallMs(tapsphere, {"--headless", "--frames", "1", "--data-dir", data}, startRuns);
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    if (windowed < 0 || headless < 0) return 1;
    const char* threads = std::getenv("LP_NUM_THREADS");
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    const int cores = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
    std::printf("render benchmarks (540 x 960, vsync off, median of %d runs, LP_NUM_THREADS=%s, %d cores)\n", runs,
                threads ? threads : "unset", cores);
    std::printf("%-28s %10s %18s %16s\n", "program", "fps", "first frame (ms)", "peak RSS (MiB)");
    auto row = [](const char* name, const Result& r) {
        std::printf("%-28s %10.1f %18.1f %16.1f\n", name, r.fps, r.firstFrameMs, r.peakRssMiB);
    };
    row("bare clear and swap", bare);
    row("500 lit cubes, instanced", cubes);
    row("game play scene, level 100", game);
    row("  the same, plain cells", plain);
    std::printf("%-28s %10s %18.1f\n", "tapsphere, 1 frame + shot", "", windowed);
    std::printf("%-28s %10s %18.1f\n", "tapsphere --headless, 1", "", headless);
    const double share = game.fps / cubes.fps, launch = game.firstFrameMs / bare.firstFrameMs, rss = game.peakRssMiB / bare.peakRssMiB;
    std::printf("scene fps / 500-cube fps      %6.1f %%   (goal >= 50 %%)  %s\n", share * 100, share >= 0.5 ? "met" : "MISSED");
    std::printf("scene fps                     %6.1f     (goal >= 60 with 2 cores)\n", game.fps);
    std::printf("scene fps / plain-cell fps    %6.1f %%   (the pads and caps of the look)\n", game.fps / plain.fps * 100);
    std::printf("scene bench / bare first frame %5.2f x   (content, main scene, first frame)\n", launch);
    const double start = windowed / bare.firstFrameMs;
    std::printf("game run / bare first frame   %6.2f x   (goal <= 2)     %s\n", start, start <= 2 ? "met" : "MISSED");
    std::printf("headless game, one frame      %6.1f ms  (goal <= 50)    %s\n", headless, headless <= 50 ? "met" : "MISSED");
    std::printf("scene / bare peak RSS         %6.2f x   (goal <= 1.6)   %s\n", rss, rss <= 1.6 ? "met" : "MISSED");
    return 0;
}
