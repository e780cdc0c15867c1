#pragma once
// A program of this build as a child process with its standard output on a pipe, read line by
// line with a deadline; killed when the test lets go of it.
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace ts::test {

// Ports for the games a test starts: each the system's pick, let go again for the game to bind,
// and never the same one twice, since the first game may not have bound its port yet when the
// next is picked. Nothing else takes one in between in the test's own network.
class FreePorts {
public:
    int Next();

private:
    std::set<int> given_;
};

class ChildProcess {
public:
    ChildProcess(const std::string& program, std::vector<std::string> args);   // program: a file of the build folder
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Lines until one satisfies `done` (returned), or the deadline or the end of output (empty).
    std::string ReadUntil(const std::function<bool(const std::string&)>& done, std::chrono::milliseconds deadline);
    int Wait(std::chrono::milliseconds deadline);   // exit code; -1 when it had to be killed
    const std::vector<std::string>& Lines() const { return lines_; }
    std::string Output() const;

private:
    bool ReadLine(std::string& line, std::chrono::steady_clock::time_point until);
    int pid_ = -1;
    int out_ = -1;
    bool exited_ = false;
    std::string pending_;
    std::vector<std::string> lines_;
};

}  // namespace ts::test
