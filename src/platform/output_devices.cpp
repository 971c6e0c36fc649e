#include "platform/output_devices.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "platform/dos_error.h"

extern char** environ;

namespace qlp {

namespace {

// The error a failed write on a device gives.
int writeError(int hostErrno) {
    switch (hostErrno) {
    case EAGAIN:
    case ETIMEDOUT: return dos::kDeviceTimeout;
    case EPIPE:
    case EIO: return dos::kDeviceIoError;
    default: return dos::fromErrno(hostErrno);
    }
}

// The error a failed open of a device target gives.
int openError(int hostErrno) {
    switch (hostErrno) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case ENOTDIR: return dos::kDeviceUnavailable;
    default: return dos::fromErrno(hostErrno);
    }
}

// Writes to a descriptor that does not wait (O_NONBLOCK): when it takes no
// more for now, the waiter waits for it (and serves the keyboard), or,
// without one, poll does.
int writeAll(int fd, std::string_view bytes, OutputWaiter* waiter) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            if (waiter != nullptr && !waiter->waitWritable(fd)) return dos::kDeviceTimeout;
            if (waiter == nullptr) {
                pollfd out{fd, POLLOUT, 0};
                ::poll(&out, 1, -1);
            }
            continue;
        }
        if (n < 0) return writeError(errno);
        done += static_cast<size_t>(n);
    }
    return 0;
}

// Writes to the descriptor never hold the program: waits go through the
// device's waiter.
void stopWaitingInWrites(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

class DiscardDevice : public LineWidthDevice {
public:
    int close() override { return 0; }

protected:
    int writeRaw(std::string_view) override { return 0; }
};

class FileDevice final : public LineWidthDevice {
public:
    explicit FileDevice(int fd) : fd_(fd) { stopWaitingInWrites(fd_); }
    ~FileDevice() override { close(); }
    int close() override {
        if (fd_ < 0) return 0;
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc == 0 || errno == EINTR ? 0 : writeError(errno);
    }

protected:
    int writeRaw(std::string_view bytes) override {
        return fd_ < 0 ? dos::kBadFileNumber : writeAll(fd_, bytes, waiter_);
    }

private:
    int fd_;
};

// The process groups of the commands that are reading device output now,
// for signalCommandGroups, which a signal handler calls: plain slots that
// are read and written whole, no allocation, no locks.
constexpr int kCommandSlots = 8;
volatile sig_atomic_t gCommandGroups[kCommandSlots] = {};

// A descriptor that becomes readable when the process ends (a pidfd), or -1
// where the host has none.
int processHandle(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

void rememberCommandGroup(pid_t group) {
    for (volatile sig_atomic_t& slot : gCommandGroups) {
        if (slot == 0) {
            slot = group;
            return;
        }
    }
}

void forgetCommandGroup(pid_t group) {
    for (volatile sig_atomic_t& slot : gCommandGroups)
        if (slot == group) slot = 0;
}

// A command that reads the device output on its standard input. Its own
// output goes to /dev/null so that it cannot write over the screen. It runs
// in a process group of its own, which leads it and whatever it starts.
class CommandDevice final : public LineWidthDevice {
public:
    CommandDevice(int fd, pid_t child) : fd_(fd), child_(child) {
        stopWaitingInWrites(fd_);
        rememberCommandGroup(child);
    }
    ~CommandDevice() override { close(); }

    // The end of the input tells the command the report is complete; it is
    // then waited for through the waiter, which may give it up.
    int close() override {
        closeInput();
        if (child_ <= 0) return 0;
        int status = 0;
        bool ended = false;
        if (waiter_ != nullptr) {
            const int handle = processHandle(child_);
            while (!(ended = reaped(child_, status, WNOHANG))) {
                if (!waiter_->waitEnded(handle)) break;
            }
            if (handle >= 0) ::close(handle);
        }
        if (!ended && waiter_ != nullptr) {
            endGroup();
            return dos::kDeviceTimeout;
        }
        if (!ended) reaped(child_, status, 0);
        forgetCommandGroup(child_);
        child_ = -1;
        // A spooler that refused the job: the printer was not ready.
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : dos::kDeviceIoError;
    }

    void abandon() override {
        closeInput();
        if (child_ > 0) endGroup();
    }

protected:
    int writeRaw(std::string_view bytes) override {
        if (fd_ < 0) return dos::kBadFileNumber;
        // A command that has ended must give an error, not a SIGPIPE that
        // would end this program: hold the signal back while writing and
        // take away the one the write raised.
        sigset_t pipeOnly, previous;
        sigemptyset(&pipeOnly);
        sigaddset(&pipeOnly, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
        const int result = writeAll(fd_, bytes, waiter_);
        if (result != 0) {
            const timespec noWait{0, 0};
            while (sigtimedwait(&pipeOnly, nullptr, &noWait) > 0) {}
        }
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        return result;
    }

private:
    void closeInput() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    // True once the child has ended and been reaped (options 0 waits).
    static bool reaped(pid_t child, int& status, int options) {
        for (;;) {
            const pid_t got = ::waitpid(child, &status, options);
            if (got < 0 && errno == EINTR) continue;
            // Gone already (reaped elsewhere): nothing to wait for.
            return got != 0;
        }
    }

    // Ends the command and all it started: its group is asked to end, and
    // made to when it has not within a grace time.
    void endGroup() {
        ::kill(-child_, SIGTERM);
        int status = 0;
        bool ended = false;
        for (int waited = 0; waited < kEndGraceMs && !(ended = reaped(child_, status, WNOHANG)); waited += kEndPollMs)
            ::usleep(kEndPollMs * 1000);
        ::kill(-child_, SIGKILL);
        if (!ended) reaped(child_, status, 0);
        forgetCommandGroup(child_);
        child_ = -1;
    }

    static constexpr int kEndGraceMs = 2000;
    static constexpr int kEndPollMs = 10;
    int fd_;
    pid_t child_;
};

int openCommand(const std::string& command, std::unique_ptr<OutputDevice>& device) {
    std::vector<std::string> words = splitCommandWords(command);
    if (words.empty()) return dos::kDeviceUnavailable;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return dos::fromErrno(errno);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&defaults, sig);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    // A group of its own (led by the command), so that the end of this
    // program can end it and all it started, and nothing else.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    const int rc = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(fds[0]);
    if (rc != 0) {
        ::close(fds[1]);
        return openError(rc);
    }
    device = std::make_unique<CommandDevice>(fds[1], child);
    return 0;
}

int openPath(const std::string& path, std::unique_ptr<OutputDevice>& device) {
    // Opened without waiting: a device node does not wait for a carrier, and
    // a pipe without a reader fails at once (ENXIO, device unavailable)
    // instead of holding the program in open until one comes. The device's
    // writes do not wait either (FileDevice).
    constexpr int kFlags = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    struct stat info {};
    int fd;
    if (::stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode)) {
        fd = ::open(path.c_str(), kFlags);
    } else {
        fd = ::open(path.c_str(), kFlags | O_CREAT | O_APPEND, 0666);
    }
    if (fd < 0) return openError(errno);
    device = std::make_unique<FileDevice>(fd);
    return 0;
}

std::string deviceNameOf(std::string_view dosDevice) {
    std::string name;
    for (char c : dosDevice) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    while (!name.empty() && (name.back() == ':' || name.back() == ' ')) name.pop_back();
    return name;
}

}  // namespace

OutputWait Platform::waitForOutput(int fd, int timeoutMs) {
    if (keyWaiting()) return OutputWait::Key;
    pollfd out{fd, POLLOUT, 0};
    const int ready = ::poll(&out, 1, timeoutMs);
    if (ready > 0) return OutputWait::Writable;
    return keyWaiting() ? OutputWait::Key : OutputWait::Timeout;
}

OutputWait Platform::waitForEnd(int fd, int timeoutMs) {
    if (keyWaiting()) return OutputWait::Key;
    pollfd ended{fd, POLLIN, 0};
    const int ready = ::poll(&ended, 1, timeoutMs);
    if (ready > 0) return OutputWait::Writable;
    return keyWaiting() ? OutputWait::Key : OutputWait::Timeout;
}

void signalCommandGroups(int sig) {
    for (const volatile sig_atomic_t& slot : gCommandGroups) {
        const pid_t group = slot;
        if (group > 0) ::kill(-group, sig);
    }
}

bool isPackageDevice(std::string_view dosDevice) {
    const std::string name = deviceNameOf(dosDevice);
    const bool printer = name == "LPT1" || name == "LPT2" || name == "LPT3" || name == "LP43";
    const bool serial = name.size() == 4 && name.compare(0, 3, "COM") == 0 && name[3] >= '1' && name[3] <= '4';
    return printer || serial || name == "SCRN";
}

int LineWidthDevice::write(std::string_view bytes) {
    if (width_ <= 0 || width_ >= 255) return writeRaw(bytes);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / static_cast<size_t>(width_) * 2 + 2);
    int column = column_;
    for (char c : bytes) {
        if (c == '\r' || c == '\n') {
            column = 0;
        } else {
            if (column == width_) {
                out += "\r\n";
                column = 0;
            }
            ++column;
        }
        out += c;
    }
    // A write that failed is sent again whole: the column stays where it was.
    const int result = writeRaw(out);
    if (result == 0) column_ = column;
    return result;
}

std::vector<std::string> splitCommandWords(std::string_view command) {
    std::vector<std::string> words;
    std::string word;
    for (char c : command) {
        if (c == ' ' || c == '\t') {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

bool commandOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr || name.empty() || name.find('/') != std::string::npos) return false;
    std::string_view rest(path);
    while (true) {
        const size_t colon = rest.find(':');
        std::string candidate(rest.substr(0, colon));
        if (candidate.empty()) candidate.push_back('.');  // an empty entry is the current directory
        candidate.push_back('/');
        candidate += name;
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return true;
        if (colon == std::string_view::npos) return false;
        rest.remove_prefix(colon + 1);
    }
}

int deviceTarget(std::string_view dosDevice, const std::map<std::string, std::string>& routes, std::string& target) {
    const std::string name = deviceNameOf(dosDevice);
    if (!isPackageDevice(name)) return dos::kDeviceUnavailable;
    const bool serial = name.compare(0, 3, "COM") == 0;
    const bool printer = name.compare(0, 2, "LP") == 0;
    if (auto it = routes.find(name); it != routes.end()) {
        target = it->second;
        return 0;
    }
    if (serial) {
        target = "/dev/ttyS" + std::string(1, static_cast<char>(name[3] - 1));
    } else if (printer) {
        if (!commandOnPath("lp")) return dos::kDeviceUnavailable;
        target = "|lp";
    } else {
        target.clear();
    }
    return 0;
}

int openDeviceTarget(const std::string& target, std::unique_ptr<OutputDevice>& device) {
    if (target.empty()) {
        device = std::make_unique<DiscardDevice>();
        return 0;
    }
    if (target[0] == '|') return openCommand(target.substr(1), device);
    return openPath(target, device);
}

int openOutputDevice(std::string_view dosDevice, const std::map<std::string, std::string>& routes,
                     std::unique_ptr<OutputDevice>& device) {
    std::string target;
    if (int rc = deviceTarget(dosDevice, routes, target); rc != 0) return rc;
    return openDeviceTarget(target, device);
}

}  // namespace qlp
