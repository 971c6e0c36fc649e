#include "platform/host_config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "test_support.h"

namespace qlp {
namespace {

// Sets an environment variable for as long as it lives.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (had_) {
            ::setenv(name_, old_.c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

TEST(HostConfig, TheUserFileOverridesTheSystemFileAndTheCommandLineBoth) {
    test::TempDir dir;
    ::mkdir(dir.file("books").c_str(), 0755);
    ::mkdir(dir.file("other").c_str(), 0755);
    ::mkdir(dir.file("xdg").c_str(), 0755);
    ::mkdir(dir.file("xdg/qlptax").c_str(), 0755);
    test::writeFile(dir.file("system.conf"),
                    "# for every clerk\n"
                    "[drives]\n"
                    "C = " +
                        dir.file("books") +
                        "\n"
                        "[devices]\n"
                        "LPT1 = |lp -d office\n"
                        "LPT2 = /dev/null\n"
                        "[screen]\n"
                        "colours = /C\n");
    test::writeFile(dir.file("xdg/qlptax/config"),
                    "; mine\r\n"
                    "[Devices]\r\n"
                    "lpt1 = " +
                        dir.file("mine.txt") +
                        "\r\n"
                        "[tables]\r\n"
                        "  year = 1993\r\n");
    const ScopedEnv system("QLPTAX_SYSTEM_CONFIG", dir.file("system.conf"));
    const ScopedEnv user("XDG_CONFIG_HOME", dir.file("xdg"));

    HostOptions commandLine =
        parseHostOptions({"--device", "LPT2=" + dir.file("two.txt"), "--drive", "D=" + dir.file("other")});
    ASSERT_EQ(commandLine.error, "");
    HostConfig config;
    ASSERT_EQ(loadHostConfig(commandLine, config), "");

    EXPECT_EQ(config.drives.at('C').value, dir.file("books"));
    EXPECT_EQ(config.drives.at('C').origin, dir.file("system.conf") + ":3");
    EXPECT_EQ(config.drives.at('D').origin, "command line");
    EXPECT_EQ(config.devices.at("LPT1").value, dir.file("mine.txt"));
    EXPECT_EQ(config.devices.at("LPT1").origin, dir.file("xdg/qlptax/config") + ":3");
    EXPECT_EQ(config.devices.at("LPT2").value, dir.file("two.txt"));
    EXPECT_EQ(config.devices.at("LPT2").origin, "command line");
    EXPECT_EQ(config.year.value, "1993");
    EXPECT_EQ(config.colours.value, "/C");
    EXPECT_EQ(config.colours.origin, dir.file("system.conf") + ":8");

    const std::string text = settingsText(config);
    EXPECT_NE(text.find("system file: " + dir.file("system.conf") + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("LPT1        " + dir.file("mine.txt")), std::string::npos) << text;
    EXPECT_NE(text.find(dir.file("xdg/qlptax/config") + ":5"), std::string::npos) << text;
    EXPECT_NE(text.find("command line"), std::string::npos) << text;
}

TEST(HostConfig, WhereTheFilesAre) {
    {
        const ScopedEnv system("QLPTAX_SYSTEM_CONFIG", "");
        EXPECT_EQ(systemConfigPath(), "/etc/qlptax.conf");
    }
    const ScopedEnv home("HOME", "/home/clerk");
    {
        const ScopedEnv xdg("XDG_CONFIG_HOME", "/srv/conf");
        EXPECT_EQ(userConfigPath(), "/srv/conf/qlptax/config");
    }
    // A relative XDG_CONFIG_HOME is not taken.
    const ScopedEnv xdg("XDG_CONFIG_HOME", "conf");
    EXPECT_EQ(userConfigPath(), "/home/clerk/.config/qlptax/config");
}

TEST(HostConfig, MissingFilesSetNothing) {
    test::TempDir dir;
    const ScopedEnv system("QLPTAX_SYSTEM_CONFIG", dir.file("none.conf"));
    const ScopedEnv user("XDG_CONFIG_HOME", dir.file("none"));
    HostConfig config;
    ASSERT_EQ(loadHostConfig(HostOptions{}, config), "");
    EXPECT_TRUE(config.devices.empty());
    EXPECT_FALSE(config.systemFileRead);
    const std::string text = settingsText(config);
    EXPECT_NE(text.find(dir.file("none.conf") + " (not present)"), std::string::npos) << text;
    EXPECT_NE(text.find("the built-in tables"), std::string::npos) << text;
}

TEST(HostConfig, AnUnusableLineIsAnErrorWithItsFileAndLine) {
    test::TempDir dir;
    struct Case {
        std::string text;
        std::string error;  // after "FILE:"
    };
    const std::vector<Case> cases = {
        {"[devices]\nLPT1 /tmp/x\n", "2: not a [section], a NAME = VALUE line or a comment"},
        {"[devices\nLPT1 = /tmp/x\n", "1: not a [section]"},
        {"LPT1 = /tmp/x\n", "1: LPT1 is outside a section"},
        {"[printers]\nLPT1 = /tmp/x\n", "2: unknown section [printers]"},
        {"\n[tables]\ncolours = /M\n", "3: unknown setting colours"},
        {"[devices]\nLPT9 = /tmp/x\n", "2: LPT9 is not a device"},
        {"[devices]\nLPT1: = /tmp/x\n", "2: write LPT1 = VALUE, the name without a colon"},
        {"[devices]\nLPT1 =\n", "2: LPT1 has no value"},
        {"[devices]\nLPT1 = |\n", "2: no command after '|'"},
        {"[drives]\nCD = /tmp\n", "2: a drive is one letter"},
        {"[drives]\nC = " + dir.file("nowhere") + "\n", "2: drive C: " + dir.file("nowhere") + " is not a folder"},
        {"[tables]\nyear = 93\n", "2: year needs four digits"},
        {"[tables]\nyear = 19\xe9"
         "9\n",
         "2: year needs four digits"},
        {"[screen]\ncolours = blue\n", "2: colours is /M (monochrome) or /C (colour)"},
        {"[devices]\nLPT1 = /" + std::string(300, 'a') + "\n", "2: line longer than 196 characters"},
        // The first error stops the reading: nothing after it is taken.
        {"[screen]\ncolours = /X\n[devices]\nLPT2 = /dev/null\n", "2: colours is"},
    };
    for (const Case& c : cases) {
        test::writeFile(dir.file("q.conf"), c.text);
        HostConfig config;
        const std::string error = readConfigFile(dir.file("q.conf"), config);
        EXPECT_EQ(error.rfind(dir.file("q.conf") + ":" + c.error, 0), 0u) << c.text << "gave: " << error;
        EXPECT_FALSE(config.devices.contains("LPT2")) << c.text;
    }
    // A value keeps what it holds, ';' and '#' too.
    test::writeFile(dir.file("q.conf"), "[devices]\nLPT1 = |lp -d office;x #2\n");
    HostConfig config;
    ASSERT_EQ(readConfigFile(dir.file("q.conf"), config), "");
    EXPECT_EQ(config.devices.at("LPT1").value, "|lp -d office;x #2");
    // A folder is not a configuration file.
    EXPECT_NE(readConfigFile(dir.path(), config), "");
}

}  // namespace
}  // namespace qlp
