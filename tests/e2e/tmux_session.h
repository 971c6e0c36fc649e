// The real program in a real terminal: a detached tmux session of 80 x 25
// on a private server running the program in a demo installation; keys go
// in with send-keys and the screen comes back with capture-pane.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

extern char** environ;

namespace qlp::e2e {

struct CommandResult {
    int status = -1;
    std::string output;
};

// Runs a program (no shell) and collects its standard output. The output
// goes through a scratch file, not a pipe: a tmux server started by the
// command lives on and would hold a pipe open.
inline CommandResult run(const std::vector<std::string>& words) {
    CommandResult result;
    FILE* scratch = std::tmpfile();
    if (scratch == nullptr) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fileno(scratch), 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<std::string> copy = words;
    std::vector<char*> argv;
    for (std::string& w : copy) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc == 0) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        char buffer[4096];
        ssize_t n;
        off_t at = 0;
        while ((n = ::pread(fileno(scratch), buffer, sizeof buffer, at)) > 0) {
            result.output.append(buffer, static_cast<size_t>(n));
            at += n;
        }
    }
    std::fclose(scratch);
    return result;
}

inline bool tmuxAvailable() { return run({"tmux", "-V"}).status == 0; }

inline std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A demo installation in a temporary directory and a tmux server of its own
// running one command in a pane of 80 x 25.
class TmuxSession {
public:
    TmuxSession() {
        static int counter = 0;
        socket_ = "qlptax-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        demo_ = dir_.file("demo");
        run({QLPTAX_DEMO_TOOL, demo_});
        test::writeFile(dir_.file("tmux.conf"), std::string("set -g status off\n"
                                                            "set -g remain-on-exit on\n"
                                                            "set -g default-terminal tmux-256color\n"
                                                            "set -g default-size 80x25\n"
                                                            "set -g escape-time 0\n"));
    }
    ~TmuxSession() { tmux({"kill-server"}); }

    const std::string& demo() const { return demo_; }

    // Starts the program in the demo installation. A shell around it reports
    // its exit status on the screen (tmux does not always learn it).
    void startProgram() {
        startShell(std::string("env LANG=C.UTF-8 LC_ALL=C.UTF-8 '") + QLPTAX_BINARY + "'; echo \"EXIT-STATUS $?\"");
    }
    // Starts a shell command line in the demo installation.
    void startShell(const std::string& line) { start({"sh", "-c", line}); }

    CommandResult tmux(std::vector<std::string> words) {
        words.insert(words.begin(), {"tmux", "-L", socket_, "-f", dir_.file("tmux.conf")});
        return run(words);
    }
    void keys(const std::vector<std::string>& keyNames) {
        std::vector<std::string> words = {"send-keys", "-t", "e2e"};
        words.insert(words.end(), keyNames.begin(), keyNames.end());
        tmux(words);
    }
    std::string screen() { return tmux({"capture-pane", "-p", "-t", "e2e"}).output; }
    // The screen with the lines scrolled off above it: once the program has
    // ended, tmux's own "Pane is dead" line scrolls the pane by one.
    std::string everything() { return tmux({"capture-pane", "-p", "-S", "-", "-t", "e2e"}).output; }
    std::string screenWithColours() { return tmux({"capture-pane", "-p", "-e", "-t", "e2e"}).output; }
    std::string row(int n) {
        std::istringstream lines(screen());
        std::string line;
        for (int i = 1; i <= n && std::getline(lines, line); ++i) {}
        return line;
    }
    std::string query(const std::string& format) {
        std::string out = tmux({"display-message", "-p", "-t", "e2e", format}).output;
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }
    // Cursor row and column, counted from 1 as the program counts them.
    int number(const std::string& format) {
        const std::string text = query(format);
        return text.empty() || text.find_first_not_of("0123456789") != std::string::npos ? -1 : std::stoi(text);
    }
    std::pair<int, int> cursor() { return {number("#{cursor_y}") + 1, number("#{cursor_x}") + 1}; }
    bool ended() { return query("#{pane_dead}") == "1"; }
    // The exit status of the program, once the shell around it has shown it.
    int exitStatus() {
        const std::string marker = "EXIT-STATUS ";
        std::string all;
        if (!waitFor([&](const std::string&) { return (all = everything()).find(marker) != std::string::npos; }, 5000))
            return -1;
        return std::atoi(all.c_str() + all.rfind(marker) + marker.size());
    }
    // Polls the screen until the condition holds or the time is up.
    bool waitFor(const std::function<bool(const std::string&)>& condition, int timeoutMs = 10000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            if (condition(screen())) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        return false;
    }
    bool waitForText(const std::string& text, int timeoutMs = 10000) {
        return waitFor([&](const std::string& s) { return s.find(text) != std::string::npos; }, timeoutMs);
    }
    bool waitForEnd(int timeoutMs = 10000) {
        return waitFor([&](const std::string&) { return ended(); }, timeoutMs);
    }
    bool waitForCursor(std::pair<int, int> where, int timeoutMs = 5000) {
        return waitFor([&](const std::string&) { return cursor() == where; }, timeoutMs);
    }

private:
    void start(std::vector<std::string> command) {
        std::vector<std::string> words = {"new-session", "-d", "-x", "80", "-y", "25", "-s", "e2e", "-c", demo_};
        words.insert(words.end(), command.begin(), command.end());
        ASSERT_EQ(tmux(words).status, 0) << "tmux would not start";
    }

    test::TempDir dir_;
    std::string socket_;
    std::string demo_;
};

}  // namespace qlp::e2e

#define SKIP_WITHOUT_TMUX() \
    if (!::qlp::e2e::tmuxAvailable()) GTEST_SKIP() << "tmux is not installed"
