// What the window tests of qvnplay need of X: an Xvfb server of their own on a display
// number the server picks (-displayfd), so that no user's display is touched and parallel
// runs never collide; a program started on it in the background; and a client that finds
// that program's window, takes screenshots of it, clicks, types and closes it as a user
// and a window manager do (XTest input, WM_DELETE_WINDOW).
#pragma once

#include "apps/media/image.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qvn::testing {

using Milliseconds = std::chrono::milliseconds;

// Polls until done() holds or the time is up; true when it held. Generous limits and no
// fixed sleeps: the tests run on loaded machines and under sanitizers.
inline bool WaitUntil(const std::function<bool()>& done, Milliseconds limit,
                      Milliseconds step = Milliseconds(25)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (done()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(step);
    }
}

// A child process, killed (and reaped) when this ends unless it has exited by itself.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { Kill(); }

    // argv[0] is the program; environment entries NAME=VALUE are set, and NAME= alone
    // removes NAME. Standard output and error go to the files given (or /dev/null).
    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
               const std::string& out = "/dev/null", const std::string& err = "/dev/null",
               int keepFd = -1) {
        pid = fork();
        if (pid < 0) {
            return false;
        }
        if (pid == 0) {
            // Dies with the test, whatever ends it.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            for (const std::string& entry : environment) {
                const size_t equals = entry.find('=');
                const std::string name = entry.substr(0, equals);
                if (equals + 1 == entry.size()) {
                    unsetenv(name.c_str());
                } else {
                    setenv(name.c_str(), entry.c_str() + equals + 1, 1);
                }
            }
            int in = open("/dev/null", O_RDONLY);
            int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (in < 0 || o < 0 || e < 0) {
                _exit(126);
            }
            dup2(in, 0);
            dup2(o, 1);
            dup2(e, 2);
            for (int fd = 3; fd < 1024; ++fd) {
                if (fd != keepFd) {
                    close(fd);
                }
            }
            std::vector<char*> args;
            for (const std::string& arg : argv) {
                args.push_back(const_cast<char*>(arg.c_str()));
            }
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
        return true;
    }

    pid_t Pid() const { return pid; }

    // The exit status once the child has exited (-1: killed by a signal), or nothing yet.
    std::optional<int> Status() {
        if (status) {
            return status;
        }
        if (pid <= 0) {
            return std::nullopt;
        }
        int raw = 0;
        if (waitpid(pid, &raw, WNOHANG) == pid) {
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            pid = -1;
        }
        return status;
    }

    std::optional<int> WaitForExit(Milliseconds limit) {
        WaitUntil([this] { return Status().has_value(); }, limit);
        return Status();
    }

    void Kill() {
        if (pid > 0 && !Status()) {
            kill(pid, SIGKILL);
            int raw = 0;
            waitpid(pid, &raw, 0);
            pid = -1;
        }
    }

private:
    pid_t pid = -1;
    std::optional<int> status;
};

// An Xvfb of its own: 24-bit colour, no TCP, on the display number it chooses.
class Xvfb {
public:
    bool Start(std::string* error) {
        int fds[2];
        if (pipe(fds) != 0) {
            *error = "no pipe";
            return false;
        }
        const std::vector<std::string> argv = {"Xvfb",      "-displayfd", std::to_string(fds[1]),
                                               "-screen",   "0",          "1280x1024x24",
                                               "-nolisten", "tcp",        "-noreset"};
        if (!server.Start(argv, {}, "/dev/null", "/dev/null", fds[1])) {
            *error = "Xvfb cannot be started";
            return false;
        }
        close(fds[1]);
        // The server writes its display number once it accepts clients.
        std::string number;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end) {
            pollfd ready{fds[0], POLLIN, 0};
            if (poll(&ready, 1, 100) > 0) {
                char c = 0;
                ssize_t got = read(fds[0], &c, 1);
                if (got <= 0) {
                    break;
                }
                if (c == '\n') {
                    close(fds[0]);
                    name = ":" + number;
                    return true;
                }
                number += c;
            }
            if (server.Status()) {
                break;
            }
        }
        close(fds[0]);
        *error = server.Status() ? "Xvfb ended at once (is Debian's xvfb installed?)"
                                 : "Xvfb did not say its display";
        return false;
    }

    const std::string& Name() const { return name; }

private:
    Child server;
    std::string name;
};

// A client of the display: the tests' eyes and hands. Xlib stays in x_session.cpp, its
// macros (Status, None, Bool, ...) being at odds with most C++.
using XWindow = unsigned long;
enum class Key { Return, Escape, Space };

class XClient {
public:
    explicit XClient(const std::string& name);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool IsOpen() const { return display != nullptr; }
    // The viewable top-level window of the process, if it has one (SDL sets _NET_WM_PID).
    std::optional<XWindow> WindowOf(pid_t pid);
    // The window's size, or 0 x 0 when it is gone.
    std::pair<int, int> Size(XWindow window);
    // What the window shows now, as 0x00RRGGBB pixels; empty when it is gone.
    media::Image Screenshot(XWindow window);
    // Moves the pointer to a point of the window and gives it the keyboard focus.
    void PointAt(XWindow window, int x, int y);
    // A left click at a point of the window, as the user's mouse makes it (XTest).
    void Click(XWindow window, int x, int y);
    // A key pressed and released with the pointer and the focus in the window (XTest).
    void Press(XWindow window, Key key);
    // What a window manager sends when the user closes the window: WM_DELETE_WINDOW.
    void Close(XWindow window);

private:
    void* display;
};

} // namespace qvn::testing
