/*
 * Starts child programs with posix_spawn and collects their output through pipes. runProcess reads
 * both streams to their end and then reaps the child, while ChildProcess leaves it running and
 * gathers one stream in m_output whenever waitUntil or killAndReap reads. The parent closes its
 * write ends right after the spawn, because a reader sees the end of a stream only once no write
 * end is open.
 */
#include "support/Process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Starts program with args; each (fd, target) pair of redirects dup2s the
// target onto fd in the child. Returns the pid, or -1 with the error in rc.
pid_t spawn(const std::string& program, const std::vector<std::string>& args,
            const std::vector<std::pair<int, int>>& redirects, bool stdoutToNull, int& rc) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutToNull) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    // dup2 leaves the new descriptor without close-on-exec, so the redirected streams survive the
    // exec while the O_CLOEXEC pipe ends close by themselves.
    for (const auto& [fd, target] : redirects) {
        posix_spawn_file_actions_adddup2(&actions, target, fd);
    }
    // argv needs writable char pointers, hence the copies. The vector must not grow once the
    // pointers are taken and must outlive the spawn call.
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns its error number instead of setting errno, and takes the program as a
    // path without searching PATH.
    rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

} // namespace

// If a pipe or the spawn fails, the result keeps its exit code of -1 and empty output.
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args) {
    ProcessResult result;
    int outPipe[2];
    int errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0) {
        return result;
    }
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return result;
    }
    int rc = 0;
    const pid_t pid =
        spawn(program, args, {{STDOUT_FILENO, outPipe[1]}, {STDERR_FILENO, errPipe[1]}}, false, rc);
    close(outPipe[1]);
    close(errPipe[1]);
    if (pid < 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        return result;
    }
    // Both pipes are watched together; reading one to its end first could block a child that has
    // filled the other.
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    char buf[4096];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // A closed pipe may report only POLLHUP, and the read then returns 0. poll skips
            // entries whose fd is -1.
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP))) {
                const ssize_t n = read(fds[i].fd, buf, sizeof buf);
                if (n > 0) {
                    sinks[i]->append(buf, static_cast<std::size_t>(n));
                } else {
                    close(fds[i].fd);
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by a signal is reported as 128 plus its number, so SIGKILL (9) gives 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           Capture capture) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2: " << std::strerror(errno);
        return;
    }
    const int stream = capture == Capture::Stdout ? STDOUT_FILENO : STDERR_FILENO;
    int rc = 0;
    m_pid = spawn(program, args, {{stream, fds[1]}}, capture == Capture::Stderr, rc);
    close(fds[1]);
    m_fd = fds[0];
    // The failure is recorded but nothing is thrown, so callers have to check started().
    if (m_pid < 0) {
        ADD_FAILURE() << "posix_spawn " << program << ": " << std::strerror(rc);
    }
}

ChildProcess::~ChildProcess() {
    // Holds only if killAndReap has not already reaped the child.
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    if (m_fd >= 0) {
        close(m_fd);
    }
}

bool ChildProcess::readSome() {
    char buffer[4096];
    const ssize_t n = read(m_fd, buffer, sizeof buffer);
    if (n > 0) {
        m_output.append(buffer, static_cast<std::size_t>(n));
        return true;
    }
    // An interrupted read counts as "try again", although nothing was appended.
    return n < 0 && errno == EINTR;
}

bool ChildProcess::waitUntil(const std::function<bool(const std::string&)>& done,
                             std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done(m_output)) {
        // Worked out afresh on each pass, so the timeout limits the whole wait and not each poll.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd p{m_fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) > 0 && !readSome()) {
            return false;
        }
    }
    return true;
}

int ChildProcess::killAndReap() {
    kill(m_pid, SIGKILL);
    int status = 0;
    waitpid(m_pid, &status, 0);
    // Keeps the destructor from signalling a pid that the system may have given to another
    // process.
    m_pid = -1;
    // What the child wrote before it died is still in the pipe and is read here.
    while (readSome()) {
    }
    return status;
}
