#include "platform/host_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/table_commands.h"
#include "test_support.h"

namespace qlp {
namespace {

TEST(HostOptions, LinuxOptionsComeOffAndTheRestIsTheDosTail) {
    test::TempDir dir;
    const HostOptions o =
        parseHostOptions({"--drive", "c=" + dir.path(), "/M", "--device=lpt2:=|lp -d office", "/NOPIC"});
    EXPECT_EQ(o.error, "");
    EXPECT_EQ(o.dosTail, "/M /NOPIC");
    EXPECT_EQ(o.drives.at('C'), dir.path());
    EXPECT_EQ(o.devices.at("LPT2"), "|lp -d office");

    EXPECT_TRUE(parseHostOptions({"-h"}).help);
    EXPECT_TRUE(parseHostOptions({"--help"}).help);
    EXPECT_TRUE(parseHostOptions({"-V"}).version);
    EXPECT_TRUE(parseHostOptions({"--version"}).version);

    // After "--" nothing is an option.
    const HostOptions ended = parseHostOptions({"/C", "--", "--bogus", "-h"});
    EXPECT_EQ(ended.error, "");
    EXPECT_FALSE(ended.help);
    EXPECT_EQ(ended.dosTail, "/C --bogus -h");
}

TEST(HostOptions, ATableCommandTakesTheRestOfTheCommandLine) {
    test::TempDir dir;
    const HostOptions options = parseHostOptions(
        {"/M", "--drive", "C=" + dir.path(), "--show", "PRTAX.DAT", "/C", "--bogus"}, isTableCommandOption);
    EXPECT_EQ(options.error, "");
    EXPECT_EQ(options.dosTail, "/M");
    EXPECT_EQ(options.drives.at('C'), dir.path());
    EXPECT_EQ(options.tableCommand, (std::vector<std::string>{"--show", "PRTAX.DAT", "/C", "--bogus"}));

    // Its options may come first; they start the command as well.
    EXPECT_EQ(parseHostOptions({"--format=csv", "--export", "F"}, isTableCommandOption).tableCommand,
              (std::vector<std::string>{"--format=csv", "--export", "F"}));
    EXPECT_EQ(parseHostOptions({"--output", "X", "--export-builtin"}, isTableCommandOption).tableCommand.front(),
              "--output");
    EXPECT_TRUE(parseHostOptions({"--diff", "A", "B"}, isTableCommandOption).dosTail.empty());
    // A longer name is not one of them.
    EXPECT_EQ(parseHostOptions({"--showing"}, isTableCommandOption).error, "unknown option --showing");
    EXPECT_TRUE(parseHostOptions({"/NOPIC"}, isTableCommandOption).tableCommand.empty());
    // After "--" it is passed on as it is.
    EXPECT_TRUE(parseHostOptions({"--", "--show"}, isTableCommandOption).tableCommand.empty());
}

TEST(HostOptions, TheCatalogueIsTheHostsWhereverItStands) {
    EXPECT_EQ(parseHostOptions({"--catalogue", "t.dat", "/NOPIC"}, isTableCommandOption).catalogue, "t.dat");
    const HostOptions after =
        parseHostOptions({"--print-tables", "--catalogue=t.dat", "--range", "AL:AM"}, isTableCommandOption);
    EXPECT_EQ(after.catalogue, "t.dat");
    EXPECT_EQ(after.tableCommand, (std::vector<std::string>{"--print-tables", "--range", "AL:AM"}));
    // After "--" it is a file name of the command.
    const HostOptions operand = parseHostOptions({"--show", "--", "--catalogue"}, isTableCommandOption);
    EXPECT_EQ(operand.catalogue, "");
    EXPECT_EQ(operand.tableCommand, (std::vector<std::string>{"--show", "--", "--catalogue"}));
    EXPECT_EQ(parseHostOptions({"--catalogue"}, isTableCommandOption).error,
              "--catalogue needs a file, e.g. --catalogue tables-1993.dat");
    EXPECT_EQ(parseHostOptions({"--catalogue", "a", "--show", "X", "--catalogue", "b"}, isTableCommandOption).error,
              "--catalogue given twice");
}

TEST(HostOptions, TheYearIsTheHostsWhereverItStands) {
    const HostOptions session = parseHostOptions({"--year", "2026", "/NOPIC"}, isTableCommandOption);
    EXPECT_EQ(session.year, "2026");
    EXPECT_EQ(session.dosTail, "/NOPIC");
    const HostOptions command =
        parseHostOptions({"--withhold", "FD01", "--year=2025", "--wage", "1"}, isTableCommandOption);
    EXPECT_EQ(command.year, "2025");
    EXPECT_EQ(command.tableCommand, (std::vector<std::string>{"--withhold", "FD01", "--wage", "1"}));
    const std::pair<std::vector<std::string>, std::string> wrong[] = {
        {{"--year", "26"}, "--year takes a year of four digits, e.g. --year 2026"},
        {{"--year", "2o26"}, "--year takes a year of four digits, e.g. --year 2026"},
        {{"--year", "2025", "--year", "2026"}, "--year given twice"},
        {{"--catalogue", "t.dat", "--year", "2026"}, "--year and --catalogue both choose the tables: give one of them"},
    };
    for (const auto& [arguments, error] : wrong)
        EXPECT_EQ(parseHostOptions(arguments, isTableCommandOption).error, error);
}

TEST(HostOptions, WrongOptionsAreOneLineEach) {
    test::TempDir dir;
    test::writeFile(dir.file("plain.txt"), "not a folder");
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
    };
    const Case cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"-x", "/M"}, "unknown option -x"},
        {{"--help=me"}, "unknown option --help=me"},
        {{"--drive"}, "--drive needs X=DIRECTORY, e.g. --drive C=/srv/books"},
        {{"--drive", "CD=/tmp"}, "--drive needs X=DIRECTORY, e.g. --drive C=/srv/books"},
        {{"--drive", "C=/no/such/folder"}, "--drive C=/no/such/folder: /no/such/folder is not a folder"},
        {{"--drive=D=" + dir.file("plain.txt")},
         "--drive D=" + dir.file("plain.txt") + ": " + dir.file("plain.txt") + " is not a folder"},
        {{"--device", "LPT1"}, "--device needs NAME=TARGET, e.g. --device LPT1=/tmp/printer.txt"},
        {{"--device", "PRN=/tmp/x"},
         "--device PRN=/tmp/x: PRN is not a device (LPT1, LPT2, LPT3, LP43, COM1 to COM4, SCRN)"},
        {{"--device", "COM5=/tmp/x"},
         "--device COM5=/tmp/x: COM5 is not a device (LPT1, LPT2, LPT3, LP43, COM1 to COM4, SCRN)"},
        {{"--device", "LPT1=|"}, "--device LPT1=|: no command after '|', e.g. --device 'LPT1=|lp -d office'"},
        {{"--device=LPT2=|  "}, "--device LPT2=|  : no command after '|', e.g. --device 'LPT1=|lp -d office'"},
    };
    for (const Case& c : cases) {
        const HostOptions o = parseHostOptions(c.arguments);
        EXPECT_EQ(o.error, c.error) << c.arguments[0];
        EXPECT_EQ(o.error.find('\n'), std::string::npos);
    }
    // Every device of the package is taken, in any case, with its colon.
    for (const char* device : {"lpt1", "LPT3:", "LP43", "com4:", "SCRN"})
        EXPECT_EQ(parseHostOptions({"--device", std::string(device) + "=/tmp/out"}).error, "") << device;
}

TEST(HostOptions, VersionTellsTheCopyrightAndTheLicence) {
    const std::string text = versionText("92.06.00");
    EXPECT_EQ(text.substr(0, text.find('\n')), "qlptax 92.06.00");
    for (const char* line :
         {"\nCopyright (C) ", "\nLicense MIT: ", "\nThere is NO WARRANTY, to the extent permitted by law.\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

}  // namespace
}  // namespace qlp
