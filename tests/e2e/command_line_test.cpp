// The real binary started the way a shell starts it, without a terminal:
// options, usage errors, the version, and the refusal to run on a file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

extern char** environ;

namespace qlp {
namespace {

struct Outcome {
    int status = -1;  // -2: still running after the time limit, then killed
    std::string out;
    std::string err;
};

std::string contentOf(FILE* file) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    off_t at = 0;
    while ((n = ::pread(fileno(file), buffer, sizeof buffer, at)) > 0) {
        text.append(buffer, static_cast<size_t>(n));
        at += n;
    }
    return text;
}

// Runs qlptax in dir with standard input from input; gives it 10 seconds.
Outcome runQlptax(const std::vector<std::string>& arguments, const std::string& dir, const char* input = "/dev/null") {
    Outcome outcome;
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fileno(out), 1);
    posix_spawn_file_actions_adddup2(&actions, fileno(err), 2);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    std::vector<std::string> words = {QLPTAX_BINARY};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc == 0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int status = 0;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                status = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        outcome.status = status == -1 ? -2 : (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        outcome.out = contentOf(out);
        outcome.err = contentOf(err);
    }
    std::fclose(out);
    std::fclose(err);
    return outcome;
}

const std::string kTryHelp = "Try 'qlptax --help' for more information.\n";

TEST(CommandLine, HelpVersionAndUsageErrors) {
    test::TempDir dir;
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string out;  // the start of standard output
        std::string err;  // all of standard error
    };
    const Case cases[] = {
        {{"-V"}, 0, "qlptax 92.06.00\n", ""},
        {{"--version"}, 0, "qlptax 92.06.00\n", ""},
        {{"-h"}, 0, "Usage: qlptax [OPTION]... [/M | /C | /NOPIC]\n", ""},
        {{"--help"}, 0, "Usage: qlptax [OPTION]... [/M | /C | /NOPIC]\n", ""},
        {{"--bogus"}, 2, "", "qlptax: unknown option --bogus\n" + kTryHelp},
        {{"/NOPIC", "-q"}, 2, "", "qlptax: unknown option -q\n" + kTryHelp},
        {{"--device", "PRN=/tmp/x"},
         2,
         "",
         "qlptax: --device PRN=/tmp/x: PRN is not a device (LPT1, LPT2, LPT3, LP43, COM1 to COM4, SCRN)\n" + kTryHelp},
        {{"--drive", "C=/no/such/folder"},
         2,
         "",
         "qlptax: --drive C=/no/such/folder: /no/such/folder is not a folder\n" + kTryHelp},
    };
    for (const Case& c : cases) {
        const Outcome o = runQlptax(c.arguments, dir.path());
        EXPECT_EQ(o.status, c.status) << c.arguments[0];
        EXPECT_EQ(o.out.substr(0, c.out.size()), c.out) << c.arguments[0];
        if (c.out.empty()) {
            EXPECT_EQ(o.out, "") << c.arguments[0];
        }
        EXPECT_EQ(o.err, c.err) << c.arguments[0];
    }
    const std::string help = runQlptax({"--help"}, dir.path()).out;
    for (const char* part : {"-h, --help", "-V, --version", "--drive X=DIR", "--device NAME=TARGET", "Exit status: 0"})
        EXPECT_NE(help.find(part), std::string::npos) << part;
}

// Keys cannot come from /dev/null and escape sequences must not go into a
// file: the program ends at once with one line and writes nothing, whatever
// the command line holds after "--".
TEST(CommandLine, NoTerminalNoRun) {
    test::TempDir dir;
    ASSERT_EQ(std::system((std::string("'") + QLPTAX_DEMO_TOOL + "' '" + dir.file("demo") + "' >/dev/null").c_str()),
              0);
    const auto commonBefore = test::readFile(dir.file("demo/COMMON.DAT"));
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"/NOPIC"}, {"--", "--bogus"}}) {
        const Outcome o = runQlptax(arguments, dir.file("demo"));
        EXPECT_EQ(o.status, 1) << arguments[0];
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, "qlptax: standard input is not a terminal; qlptax runs in a terminal\n");
    }
    EXPECT_EQ(test::readFile(dir.file("demo/COMMON.DAT")), commonBefore);
}

}  // namespace
}  // namespace qlp
