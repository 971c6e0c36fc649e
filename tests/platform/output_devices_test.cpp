#include "platform/output_devices.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "platform/dos_error.h"
#include "test_support.h"

namespace qlp {
namespace {

std::string fileText(const std::string& path) {
    const std::vector<uint8_t> bytes = test::readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// PATH set to one directory for the life of the object.
class PathOverride {
public:
    explicit PathOverride(const std::string& dir) {
        if (const char* old = std::getenv("PATH")) saved_ = old;
        ::setenv("PATH", dir.c_str(), 1);
    }
    ~PathOverride() { ::setenv("PATH", saved_.c_str(), 1); }

private:
    std::string saved_;
};

TEST(OutputDevices, TargetsOfTheDeviceNames) {
    test::TempDir dir;
    ::mkdir(dir.file("bin").c_str(), 0755);
    std::map<std::string, std::string> routes{{"LPT2", "/tmp/second.prn"}, {"COM3", "|cat"}};
    struct Case {
        const char* device;
        int rc;
        const char* target;
    };
    {
        PathOverride path(dir.file("bin"));  // no spooler
        const Case cases[] = {
            {"LPT1:", dos::kDeviceUnavailable, ""},
            {"lpt2:", 0, "/tmp/second.prn"},
            {"LP43:", dos::kDeviceUnavailable, ""},
            {"COM1:", 0, "/dev/ttyS0"},
            {"COM3:", 0, "|cat"},
            {"COM4", 0, "/dev/ttyS3"},
            {"SCRN:", 0, ""},
            {"LPT4:", dos::kDeviceUnavailable, ""},
            {"COM5:", dos::kDeviceUnavailable, ""},
            {"PRN:", dos::kDeviceUnavailable, ""},
        };
        for (const Case& c : cases) {
            std::string target = "unchanged";
            EXPECT_EQ(deviceTarget(c.device, routes, target), c.rc) << c.device;
            if (c.rc == 0) {
                EXPECT_EQ(target, c.target) << c.device;
            }
        }
    }
    test::writeFile(dir.file("bin/lp"), std::string("#!/bin/sh\ncat >/dev/null\n"));
    ::chmod(dir.file("bin/lp").c_str(), 0755);
    PathOverride path(dir.file("bin"));
    for (const char* device : {"LPT1:", "LPT3:", "LP43:"}) {
        std::string target;
        EXPECT_EQ(deviceTarget(device, routes, target), 0) << device;
        EXPECT_EQ(target, "|lp") << device;
    }
}

TEST(OutputDevices, FileTargetCollectsEveryJob) {
    test::TempDir dir;
    const std::map<std::string, std::string> routes{{"LPT1", dir.file("printer.txt")}};
    for (const char* job : {"first page\r\n\f", "second\r\n"}) {
        std::unique_ptr<OutputDevice> device;
        ASSERT_EQ(openOutputDevice("LPT1:", routes, device), 0);
        EXPECT_EQ(device->write(job), 0);
        EXPECT_EQ(device->close(), 0);
    }
    EXPECT_EQ(fileText(dir.file("printer.txt")), "first page\r\n\fsecond\r\n");

    std::unique_ptr<OutputDevice> device;
    EXPECT_EQ(openDeviceTarget(dir.file("no/such/dir/out.txt"), device), dos::kDeviceUnavailable);
    EXPECT_EQ(device, nullptr);
}

void wakeUp(int) {}

// A pipe as printer target: with no reader the open fails at once as device
// unavailable (an alarm breaks an open that would wait for one); with a
// reader the output reaches it.
TEST(OutputDevices, PipeTargetWithoutAReaderIsUnavailableAtOnce) {
    test::TempDir dir;
    const std::string fifo = dir.file("printer.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct sigaction alarmAction {
    }, previous{};
    alarmAction.sa_handler = wakeUp;  // no SA_RESTART: a waiting open returns EINTR
    sigemptyset(&alarmAction.sa_mask);
    ASSERT_EQ(::sigaction(SIGALRM, &alarmAction, &previous), 0);
    ::alarm(3);
    std::unique_ptr<OutputDevice> device;
    const int rc = openDeviceTarget(fifo, device);
    ::alarm(0);
    ::sigaction(SIGALRM, &previous, nullptr);
    EXPECT_EQ(rc, dos::kDeviceUnavailable);
    EXPECT_EQ(device, nullptr);

    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(openDeviceTarget(fifo, device), 0);
    EXPECT_EQ(device->write("page\r\n"), 0);
    char got[16] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 6);
    EXPECT_STREQ(got, "page\r\n");
    EXPECT_EQ(device->close(), 0);
    ::close(reader);
}

TEST(OutputDevices, CommandTargetGetsTheOutputWithoutAShell) {
    test::TempDir dir;
    std::unique_ptr<OutputDevice> device;
    // ";" is a word here, not shell syntax.
    ASSERT_EQ(openDeviceTarget("|tee " + dir.file("job.txt") + " ;", device), 0);
    EXPECT_EQ(device->write("report line\r\n"), 0);
    EXPECT_EQ(device->close(), 0);
    EXPECT_EQ(fileText(dir.file("job.txt")), "report line\r\n");
    EXPECT_EQ(fileText(dir.file(";")), "report line\r\n");
}

// True once a process has ended (gone, or a zombie nobody has reaped yet),
// waiting up to five seconds for it.
bool processEnds(int pid) {
    for (int i = 0; i < 500; ++i) {
        const std::string stat = fileText("/proc/" + std::to_string(pid) + "/stat");
        const size_t close = stat.rfind(')');
        if (stat.empty() || close == std::string::npos || stat.compare(close + 2, 1, "Z") == 0) return true;
        ::usleep(10000);
    }
    return false;
}

// The command and what it started form a process group of their own, which
// the signal handlers end on the way out: nothing of it outlives the program.
TEST(OutputDevices, CommandGroupEndsOnTheProgramsSignal) {
    test::TempDir dir;
    const std::string script = dir.file("spooler");
    test::writeFile(script, "#!/bin/sh\necho $$ > " + dir.file("command.pid") + "\nsleep 60 &\necho $! > " +
                                dir.file("helper.pid") + "\nwait\n");
    ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
    std::unique_ptr<OutputDevice> device;
    ASSERT_EQ(openDeviceTarget("|" + script, device), 0);
    EXPECT_EQ(device->write("page\r\n"), 0);
    for (int i = 0; i < 500 && fileText(dir.file("helper.pid")).empty(); ++i) ::usleep(10000);
    const int command = std::atoi(fileText(dir.file("command.pid")).c_str());
    const int helper = std::atoi(fileText(dir.file("helper.pid")).c_str());
    ASSERT_GT(command, 0);
    ASSERT_GT(helper, 0);
    EXPECT_EQ(::getpgid(command), command);
    EXPECT_EQ(::getpgid(helper), command);
    EXPECT_NE(::getpgid(0), command);

    signalCommandGroups(SIGTERM);
    EXPECT_TRUE(processEnds(helper));
    EXPECT_EQ(device->close(), dos::kDeviceIoError);  // ended by the signal
    // A command that has been waited for is signalled no more.
    signalCommandGroups(SIGTERM);
}

TEST(OutputDevices, AbandonedCommandIsEndedNotWaitedFor) {
    test::TempDir dir;
    const std::string script = dir.file("stuck");
    test::writeFile(script, "#!/bin/sh\necho $$ > " + dir.file("command.pid") + "\nsleep 60\n");
    ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
    std::unique_ptr<OutputDevice> device;
    ASSERT_EQ(openDeviceTarget("|" + script, device), 0);
    for (int i = 0; i < 500 && fileText(dir.file("command.pid")).empty(); ++i) ::usleep(10000);
    const int command = std::atoi(fileText(dir.file("command.pid")).c_str());
    ASSERT_GT(command, 0);
    const auto start = std::chrono::steady_clock::now();
    device->abandon();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(processEnds(command));
}

TEST(OutputDevices, CommandFailuresAreDeviceErrors) {
    std::unique_ptr<OutputDevice> device;
    EXPECT_EQ(openDeviceTarget("|no-such-spooler-qlptax", device), dos::kDeviceUnavailable);
    EXPECT_EQ(openDeviceTarget("|", device), dos::kDeviceUnavailable);

    // A spooler that refuses the job.
    ASSERT_EQ(openDeviceTarget("|false", device), 0);
    EXPECT_EQ(device->close(), dos::kDeviceIoError);

    // A command that has ended: the write fails, this program goes on.
    ASSERT_EQ(openDeviceTarget("|true", device), 0);
    const std::string page(256 * 1024, 'x');
    int rc = 0;
    for (int i = 0; i < 8 && rc == 0; ++i) rc = device->write(page);
    EXPECT_EQ(rc, dos::kDeviceIoError);
    device->close();
}

TEST(OutputDevices, LineWidthBreaksLongLines) {
    test::TempDir dir;
    std::unique_ptr<OutputDevice> device;
    ASSERT_EQ(openDeviceTarget(dir.file("w.txt"), device), 0);
    device->setLineWidth(5);
    EXPECT_EQ(device->write("ABCDEFGHIJKL\r\nXYZ"), 0);
    EXPECT_EQ(device->write("UVWXY"), 0);  // the count goes on across writes
    device->setLineWidth(0);
    EXPECT_EQ(device->write("0123456789"), 0);
    device->close();
    EXPECT_EQ(fileText(dir.file("w.txt")), "ABCDE\r\nFGHIJ\r\nKL\r\nXYZUV\r\nWXY0123456789");
}

TEST(OutputDevices, ScreenDeviceDiscards) {
    std::unique_ptr<OutputDevice> device;
    ASSERT_EQ(openOutputDevice("SCRN:", {}, device), 0);
    EXPECT_EQ(device->write("anything"), 0);
    EXPECT_EQ(device->close(), 0);
}

TEST(OutputDevices, CommandWords) {
    EXPECT_EQ(splitCommandWords("  lp -d\toffice  "), (std::vector<std::string>{"lp", "-d", "office"}));
    EXPECT_EQ(splitCommandWords("lp 'a b'"), (std::vector<std::string>{"lp", "'a", "b'"}));
    EXPECT_TRUE(splitCommandWords("   ").empty());
}

}  // namespace
}  // namespace qlp
