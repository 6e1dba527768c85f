#pragma once
// Child processes for tests, started without a shell.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a program to its end and collects its exit code and output.
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args);

// A program left running, one of its streams on a pipe that the test reads
// as it goes. Killed and reaped on destruction if an assertion leaves it
// running.
class ChildProcess {
public:
    enum class Capture {
        Stdout, // stdout on the pipe; stderr as the test's
        Stderr, // stderr on the pipe; stdout to /dev/null
    };

    ChildProcess(const std::string& program, const std::vector<std::string>& args, Capture capture);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return m_pid > 0; }

    // Reads until done(output so far) holds; false when the stream ended or
    // the time ran out first.
    bool waitUntil(const std::function<bool(const std::string&)>& done,
                   std::chrono::milliseconds timeout);
    // Kills with SIGKILL, reaps, reads what is left; returns the wait status.
    int killAndReap();
    const std::string& output() const { return m_output; }

private:
    bool readSome(); // false at the end of the stream

    int m_pid = -1;
    int m_fd = -1;
    std::string m_output;
};
