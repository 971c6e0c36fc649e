// Runs a full-screen program in a pseudo-terminal of 80 x 25 and measures
// it as a user meets it:
//   - exec to first screen: from the fork to the last byte of the output
//     burst that holds the marker text (the burst ends when the output has
//     been quiet for 50 ms; the quiet time is not counted);
//   - peak memory (VmHWM) once the steps after the first screen are done;
//   - wake-ups while idle: voluntary context switches over a quiet wait.
// Then it sends the exit keys and waits for the program to end.
//
//   pty-probe [--runs N] [--idle SECONDS] [--marker TEXT]
//             [--step KEYS TEXT]... [--exit KEYS] -- PROGRAM [ARGS...]
//
// KEYS take \r, \e and \t. One line per run ("run MS PEAK-KB WAKE-UPS
// LAST-STEP-MS", -1
// where not measured), then the medians.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Step {
    std::string keys;
    std::string marker;
};

struct Options {
    int runs = 20;
    double idleSeconds = 0;
    std::string marker;
    std::vector<Step> steps;
    std::string exitKeys = "\033";
    std::vector<char*> command;
};

struct RunResult {
    double firstScreenMs = -1;
    long peakKb = -1;
    long idleWakeUps = -1;
    double lastStepMs = -1;  // from the last step's keys to the end of its screen
};

std::string unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char c = text[++i];
            out += c == 'r' ? '\r' : c == 'e' ? '\033' : c == 't' ? '\t' : c == 'n' ? '\n' : c;
        } else {
            out += text[i];
        }
    }
    return out;
}

long statusField(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
    return -1;
}

// Reads what the program writes until the marker has come and the output
// has been quiet for 50 ms (or 5 s have passed); the time of the last byte.
bool readBurst(int fd, const std::string& marker, std::string& seen, Clock::time_point& lastByte) {
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    bool found = marker.empty();
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int timeout = found ? 50 : 100;
        const int rc = ::poll(&p, 1, timeout);
        if (rc > 0 && (p.revents & POLLIN) != 0) {
            char buffer[65536];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) return found;
            lastByte = Clock::now();
            seen.append(buffer, static_cast<size_t>(n));
            if (!found && seen.find(marker) != std::string::npos) found = true;
            continue;
        }
        if (rc > 0) return found;  // hung up
        if (found) return true;
        if (Clock::now() > deadline) return false;
    }
}

void sendKeys(int fd, const std::string& keys) {
    // An escape sequence (a function key) goes in one piece, as a terminal
    // sends it.
    if (keys.size() > 1 && keys[0] == '\x1b') {
        if (::write(fd, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) return;
        return;
    }
    for (char c : keys) {
        if (::write(fd, &c, 1) != 1) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

RunResult runOnce(const Options& o) {
    RunResult result;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int master = -1;
    const auto start = Clock::now();
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) return result;
    if (pid == 0) {
        ::execvp(o.command[0], o.command.data());
        std::perror("exec");
        std::_Exit(127);
    }
    std::string seen;
    Clock::time_point lastByte = start;
    if (readBurst(master, o.marker, seen, lastByte))
        result.firstScreenMs = std::chrono::duration<double, std::milli>(lastByte - start).count();
    bool ok = result.firstScreenMs >= 0;
    for (const Step& step : o.steps) {
        if (!ok) break;
        seen.clear();
        const auto sent = Clock::now();
        sendKeys(master, step.keys);
        ok = readBurst(master, step.marker, seen, lastByte);
        if (ok) result.lastStepMs = std::chrono::duration<double, std::milli>(lastByte - sent).count();
    }
    if (ok) {
        result.peakKb = statusField(pid, "VmHWM");
        if (o.idleSeconds > 0) {
            const long before = statusField(pid, "voluntary_ctxt_switches");
            std::this_thread::sleep_for(std::chrono::duration<double>(o.idleSeconds));
            result.idleWakeUps = statusField(pid, "voluntary_ctxt_switches") - before;
        }
    }
    sendKeys(master, o.exitKeys);
    // Drain the output while the program ends; end it if it does not.
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, &status, 0);
            break;
        }
        pollfd p{master, POLLIN, 0};
        char buffer[4096];
        if (::poll(&p, 1, 20) > 0 && ::read(master, buffer, sizeof buffer) <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::close(master);
    return result;
}

double median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") {
            ++i;
            break;
        }
        if (arg == "--runs" && i + 1 < argc) o.runs = std::atoi(argv[++i]);
        else if (arg == "--idle" && i + 1 < argc) o.idleSeconds = std::atof(argv[++i]);
        else if (arg == "--marker" && i + 1 < argc) o.marker = argv[++i];
        else if (arg == "--exit" && i + 1 < argc) o.exitKeys = unescape(argv[++i]);
        else if (arg == "--step" && i + 2 < argc) {
            o.steps.push_back({unescape(argv[i + 1]), argv[i + 2]});
            i += 2;
        } else {
            std::fprintf(stderr, "pty-probe: unknown option %s\n", arg.c_str());
            return 2;
        }
    }
    for (; i < argc; ++i) o.command.push_back(argv[i]);
    if (o.command.empty() || o.runs < 1) {
        std::fprintf(stderr, "usage: pty-probe [--runs N] [--idle S] [--marker TEXT] [--step KEYS TEXT]... [--exit KEYS] -- PROGRAM [ARGS...]\n");
        return 2;
    }
    o.command.push_back(nullptr);

    std::vector<double> times, peaks, wakeUps;
    for (int run = 0; run < o.runs; ++run) {
        const RunResult r = runOnce(o);
        if (r.firstScreenMs < 0) {
            std::fprintf(stderr, "pty-probe: run %d: the marker \"%s\" did not come\n", run + 1, o.marker.c_str());
            return 1;
        }
        std::printf("run %.3f %ld %ld %.3f\n", r.firstScreenMs, r.peakKb, r.idleWakeUps, r.lastStepMs);
        times.push_back(r.firstScreenMs);
        if (r.peakKb >= 0) peaks.push_back(static_cast<double>(r.peakKb));
        if (r.idleWakeUps >= 0) wakeUps.push_back(static_cast<double>(r.idleWakeUps));
    }
    std::printf("first_screen_ms_median %.2f\nfirst_screen_ms_min %.2f\n", median(times), *std::min_element(times.begin(), times.end()));
    if (!peaks.empty()) std::printf("peak_kb_median %.0f\n", median(peaks));
    if (!wakeUps.empty()) std::printf("idle_wakeups_median %.0f (over %.1f s)\n", median(wakeUps), o.idleSeconds);
    return 0;
}
