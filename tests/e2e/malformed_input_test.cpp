// The real program against damaged and unusual files of the package: each
// case spoils one file of a demo installation, drives the program in tmux to
// where it meets the file, and expects the program's own message (or the
// normal behaviour) within a time limit, with every file as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "e2e/tmux_session.h"
#include "test_support.h"

namespace qlp {
namespace {

namespace fs = std::filesystem;
using e2e::TmuxSession;

// What a case does once the file is spoilt: keys to send, then a text to
// wait for (on the screen, or in what the program printed as it ended).
struct Step {
    std::vector<std::string> keys;
    std::string text;
};

struct MalformedCase {
    const char* name;
    // Spoils the installation in dir (the demo directory).
    std::function<void(const std::string& dir)> spoil;
    std::vector<Step> steps;
    // Files the program may create on the way (a missing help file is made
    // empty by design).
    std::vector<std::string> created = {};
    // Extra host options for the command line, given the demo directory.
    std::function<std::string(const std::string& dir)> options = {};
};

bool isRoot() { return ::geteuid() == 0; }

void write(const std::string& path, const std::string& bytes) { test::writeFile(path, bytes); }
void sparse(const std::string& path, const std::string& head, off_t size) {
    write(path, head);
    ASSERT_EQ(::truncate(path.c_str(), size), 0);
}
void replaceBy(const std::string& path, const std::function<void(const std::string&)>& make) {
    fs::remove(path);
    make(path);
}
void fifo(const std::string& path) {
    replaceBy(path, [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); });
}
void directory(const std::string& path) {
    replaceBy(path, [](const std::string& p) { fs::create_directory(p); });
}
void linkTo(const std::string& path, const std::string& target) {
    replaceBy(path, [&](const std::string& p) { fs::create_symlink(target, p); });
}
void loop(const std::string& path) { linkTo(path, fs::path(path).filename().string()); }
void unreadable(const std::string& path) { fs::permissions(path, fs::perms::none); }
std::string garbage(size_t size) {
    std::string bytes(size, '\0');
    uint32_t x = 2463534242u;
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x & 0xFF);
    }
    return bytes;
}
std::string headOf(const std::string& path, size_t n) { return e2e::fileText(path).substr(0, n); }

// A record of what every entry of the tree holds: type, size, and the bytes
// of files small enough to compare whole (the start of larger ones).
std::map<std::string, std::string> snapshot(const std::string& dir) {
    std::map<std::string, std::string> entries;
    for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::none);
         it != fs::recursive_directory_iterator(); ++it) {
        const fs::file_status st = it->symlink_status();
        std::string what;
        if (fs::is_symlink(st)) {
            what = "link " + fs::read_symlink(it->path()).string();
            it.disable_recursion_pending();
        } else if (fs::is_regular_file(st)) {
            const auto size = fs::file_size(it->path());
            what = "file " + std::to_string(size) + " " + std::to_string(static_cast<int>(st.permissions()));
            if (fs::status(it->path()).permissions() != fs::perms::none || isRoot()) {
                std::ifstream in(it->path(), std::ios::binary);
                std::string bytes(static_cast<size_t>(std::min<uintmax_t>(size, 1 << 20)), '\0');
                in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
                what += " " + bytes;
            }
        } else if (fs::is_directory(st)) {
            what = "directory";
        } else {
            what = "other";
        }
        // By name: a link that loops cannot be resolved to a relative path.
        entries[it->path().string().substr(dir.size() + 1)] = what;
    }
    return entries;
}

// The way to each file's first use.
const std::vector<std::string> kBegin = {"Enter"};  // past the title screen
const std::string kTitle = "Press ENTER to begin.";
const std::string kList = "CHOOSE A COMPANY";
const std::string kSession = "Do you wish to update the fica rates";
const std::string kNoHelp = "There is no help available for this item.";
const std::string kNoCard = "There must be at least one employee card set up for";
const std::string kCorrupted = "Payroll tax table file corrupted.";
const Step kToList = {kBegin, kList};
const Step kToSession = {{"Enter"}, kSession};
const Step kLeaveSession = {{"Escape"}, "EXIT-STATUS"};
const Step kCancel = {{"Escape"}, "cancelled by user."};

std::string common(const std::string& d) { return d + "/COMMON.DAT"; }
std::string control(const std::string& d) { return d + "/CONTROL.DAT"; }
std::string taxFile(const std::string& d) { return d + "/CO1/PRTAX.DAT"; }
std::string help(const std::string& d) { return d + "/QLPTAX.HLP"; }
std::string macro(const std::string& d) { return d + "/CO1/MACRO.A"; }
std::string controlRecords(int16_t count) {
    std::string bytes = e2e::fileText(std::string(QLPTAX_SOURCE_DIR) + "/fuzz/corpus/control_file/two_companies");
    bytes[0] = static_cast<char>(count & 0xFF);
    bytes[1] = static_cast<char>((count >> 8) & 0xFF);
    return bytes;
}

const std::vector<MalformedCase>& cases() {
    static const std::vector<MalformedCase> all = {
        // COMMON.DAT, read before the title screen.
        {"CommonMissing",
         [](const std::string& d) { fs::remove(common(d)); },
         {{{}, "*ERROR* File Not Found - COMMON.DAT"}}},
        {"CommonEmpty", [](const std::string& d) { write(common(d), ""); }, {{{}, "(0 bytes, 432 needed)."}}},
        {"CommonShort",
         [](const std::string& d) { write(common(d), headOf(common(d), 100)); },
         {{{}, "(100 bytes, 432 needed)."}}},
        {"CommonGarbage",
         [](const std::string& d) { write(common(d), garbage(432)); },
         {{{}, kTitle}, {{"Escape"}, "Program cancelled by user"}}},
        {"CommonDirectory",
         [](const std::string& d) { directory(common(d)); },
         {{{}, "COMMON.DAT is a directory, not a file.  Nothing was changed."}}},
        {"CommonPipe",
         [](const std::string& d) { fifo(common(d)); },
         {{{}, "COMMON.DAT is a pipe or a device, not a file.  Nothing was changed."}}},
        {"CommonNoPermission",
         [](const std::string& d) { unreadable(common(d)); },
         {{{}, isRoot() ? kTitle : "Error 75 opening file COMMON.DAT."}, {{"Escape"}, "EXIT-STATUS"}}},
        {"CommonLinkLoop", [](const std::string& d) { loop(common(d)); }, {{{}, "Error 64 opening file COMMON.DAT."}}},
        {"CommonDanglingLink",
         [](const std::string& d) { linkTo(common(d), "GONE.DAT"); },
         {{{}, "*ERROR* File Not Found - COMMON.DAT"}}},
        {"CommonHugeSparse",
         [](const std::string& d) { sparse(common(d), headOf(common(d), 432), off_t{8} << 30); },
         {{{}, kTitle}, {{"Escape"}, "Program cancelled by user"}}},
        {"CommonExtendedShort",
         [](const std::string& d) {
             write(d + "/QLBNK.DAT", "");
             write(common(d), std::string(600, ' '));
         },
         {{{}, "(600 bytes, 1547 needed)."}}},
        {"CommonExtendedPipe",
         [](const std::string& d) {
             write(d + "/QLBNK.DAT", "");
             fifo(common(d));
         },
         {{{}, "COMMON.DAT is a pipe or a device, not a file."}}},
        {"CommonExtendedDirectory",
         [](const std::string& d) {
             write(d + "/QLBNK.DAT", "");
             directory(common(d));
         },
         {{{}, "COMMON.DAT is a directory, not a file."}}},

        // CONTROL.DAT, read after the title screen.
        {"ControlMissing",
         [](const std::string& d) { fs::remove(control(d)); },
         {{kBegin, "*ERROR* File Not Found - CONTROL.DAT"}, kCancel}},
        {"ControlEmpty",
         [](const std::string& d) { write(control(d), ""); },
         {{kBegin, "There are no items to display."}, {{"Enter"}, "EXIT-STATUS"}}},
        {"ControlShortHeader",
         [](const std::string& d) { write(control(d), "\x02"); },
         {{kBegin, "There are no items to display."}, {{"Enter"}, "EXIT-STATUS"}}},
        {"ControlNegativeCount",
         [](const std::string& d) { write(control(d), controlRecords(-5)); },
         {{kBegin, "There are no items to display."}, {{"Enter"}, "EXIT-STATUS"}}},
        {"ControlCountBeyondRecords",
         [](const std::string& d) { write(control(d), controlRecords(30000)); },
         {{kBegin, "Pine Ridge Tool Supply"}, {{"Escape"}, "EXIT-STATUS"}}},
        {"ControlGarbage",
         [](const std::string& d) { write(control(d), "\x03" + garbage(5000)); },
         {kToList, {{"Escape"}, "EXIT-STATUS"}}},
        {"ControlDirectory",
         [](const std::string& d) { directory(control(d)); },
         {{kBegin, "Error 75 opening file CONTROL.DAT."}, kCancel}},
        {"ControlPipe",
         [](const std::string& d) { fifo(control(d)); },
         {{kBegin, "Error 75 opening file CONTROL.DAT."}, kCancel}},
        {"ControlNoPermission",
         [](const std::string& d) { unreadable(control(d)); },
         {{kBegin, isRoot() ? kList : "Error 75 opening file CONTROL.DAT."}, {{"Escape"}, "EXIT-STATUS"}}},
        {"ControlLinkLoop",
         [](const std::string& d) { loop(control(d)); },
         {{kBegin, "Error 64 opening file CONTROL.DAT."}, kCancel}},
        {"ControlHugeSparse",
         [](const std::string& d) { sparse(control(d), controlRecords(2), off_t{8} << 30); },
         {{kBegin, "Pine Ridge Tool Supply"}, {{"Escape"}, "EXIT-STATUS"}}},

        // PRTAX.DAT, read when the company is opened.
        {"TaxFileMissing",
         [](const std::string& d) { fs::remove(taxFile(d)); },
         {kToList, {{"Enter"}, kNoCard}, {{"Enter"}, "EXIT-STATUS"}}},
        {"TaxFileEmpty",
         [](const std::string& d) { write(taxFile(d), ""); },
         {kToList, {{"Enter"}, "Payroll tax table file not found."}, {{"Enter"}, "EXIT-STATUS"}}},
        {"TaxFileShort",
         [](const std::string& d) { write(taxFile(d), "PRTAX.V26 and no more"); },
         {kToList, {{"Enter"}, kCorrupted}, {{"Enter"}, "EXIT-STATUS"}}},
        {"TaxFileGarbage",
         [](const std::string& d) { write(taxFile(d), garbage(4000)); },
         {kToList, {{"Enter"}, kCorrupted}, {{"Enter"}, "EXIT-STATUS"}}},
        {"TaxFileBadCount",
         [](const std::string& d) {
             std::string bytes = e2e::fileText(taxFile(d));
             bytes[77] = static_cast<char>(0xF4);  // 500 tables
             bytes[78] = 0x01;
             write(taxFile(d), bytes);
         },
         {kToList, {{"Enter"}, kCorrupted}, {{"Enter"}, "EXIT-STATUS"}}},
        {"TaxFileCountPastItsEnd",
         [](const std::string& d) {
             std::string bytes = e2e::fileText(taxFile(d));
             bytes[77] = 26;
             bytes[78] = 0;
             write(taxFile(d), bytes);
         },
         {kToList, {{"Enter"}, kCorrupted}, {{"Enter"}, "EXIT-STATUS"}}},
        {"TaxFileDirectory",
         [](const std::string& d) { directory(taxFile(d)); },
         {kToList, {{"Enter"}, "PRTAX.DAT is a folder, not a file."}, {{"Enter"}, "EXIT-STATUS"}}},
        {"TaxFilePipe",
         [](const std::string& d) { fifo(taxFile(d)); },
         {kToList, {{"Enter"}, "PRTAX.DAT is a pipe or a device, not a file."}, {{"Enter"}, "EXIT-STATUS"}}},
        {"TaxFileNoPermission",
         [](const std::string& d) { unreadable(taxFile(d)); },
         {kToList,
          {{"Enter"}, isRoot() ? kSession : "Payroll tax table file could not be read."},
          {{"Escape"}, "EXIT-STATUS"}}},
        {"TaxFileLinkLoop",
         [](const std::string& d) { loop(taxFile(d)); },
         {kToList, {{"Enter"}, kNoCard}, {{"Enter"}, "EXIT-STATUS"}}},
        {"TaxFileDanglingLink",
         [](const std::string& d) { linkTo(taxFile(d), "GONE.DAT"); },
         {kToList, {{"Enter"}, kNoCard}, {{"Enter"}, "EXIT-STATUS"}}},
        {"TaxFileHugeSparse",
         [](const std::string& d) { sparse(taxFile(d), e2e::fileText(taxFile(d)), off_t{1} << 30); },
         {kToList, {{"Enter"}, "The file is too large to be a company file."}, {{"Enter"}, "EXIT-STATUS"}}},
        {"TaxFileOverLongPath",
         [](const std::string& d) {
             // Company 1 lives on drive X:, a directory whose path, with the
             // company's, passes the host's limit.
             std::string deep = d;
             while (deep.size() < 3870) {
                 deep += "/" + std::string(200, 'x');
                 fs::create_directory(deep);
             }
             deep += "/" + std::string(4070 - deep.size(), 'y');
             fs::create_directory(deep);
             write(d + "/drive-x", deep);
             std::string bytes = controlRecords(2);
             bytes.replace(52 + 31, 21, "X:\\" + std::string(17, 'P') + "\\");
             write(control(d), bytes);
         },
         {kToList, {{"Enter"}, kNoCard}, {{"Enter"}, "EXIT-STATUS"}},
         {},
         [](const std::string& d) { return "--drive X=" + e2e::fileText(d + "/drive-x"); }},

        // Help files, read on F1 in the session.
        {"HelpMissing",
         [](const std::string& d) { fs::remove(help(d)); },
         {kToList, kToSession, {{"F1"}, kNoHelp}, {{"Escape"}, kSession}, kLeaveSession}},
        {"HelpEmpty",
         [](const std::string& d) { write(help(d), ""); },
         {kToList, kToSession, {{"F1"}, kNoHelp}, {{"Escape"}, kSession}, kLeaveSession}},
        {"HelpGarbage",
         [](const std::string& d) { write(help(d), garbage(6000)); },
         {kToList, kToSession, {{"F1"}, kNoHelp}, {{"Escape"}, kSession}, kLeaveSession}},
        {"HelpDirectory",
         [](const std::string& d) { directory(help(d)); },
         {kToList, kToSession, {{"F1"}, kNoHelp}, {{"Escape"}, kSession}, kLeaveSession}},
        {"HelpPipe",
         [](const std::string& d) { fifo(help(d)); },
         {kToList, kToSession, {{"F1"}, kNoHelp}, {{"Escape"}, kSession}, kLeaveSession}},
        {"HelpEndlessDevice",
         [](const std::string& d) { linkTo(help(d), "/dev/zero"); },
         {kToList, kToSession, {{"F1"}, kNoHelp}, {{"Escape"}, kSession}, kLeaveSession}},
        {"HelpHugeSparse",
         [](const std::string& d) { sparse(help(d), "", off_t{1} << 30); },
         {kToList, kToSession, {{"F1"}, kNoHelp}, {{"Escape"}, kSession}, kLeaveSession}},
        {"HelpLinkLoop",
         [](const std::string& d) { loop(help(d)); },
         {kToList, kToSession, {{"F1"}, kNoHelp}, {{"Escape"}, kSession}, kLeaveSession}},

        // Macro files, played with Alt-A in the session: refused with a beep,
        // the session goes on (F1 still answers).
        {"MacroPipe",
         [](const std::string& d) { fifo(macro(d)); },
         {kToList, kToSession, {{"M-a", "F1"}, "HELP"}, {{"Escape"}, kSession}, kLeaveSession}},
        {"MacroDirectory",
         [](const std::string& d) { directory(macro(d)); },
         {kToList, kToSession, {{"M-a", "F1"}, "HELP"}, {{"Escape"}, kSession}, kLeaveSession}},
        {"MacroEmpty",
         [](const std::string& d) { write(macro(d), ""); },
         {kToList, kToSession, {{"M-a", "F1"}, "HELP"}, {{"Escape"}, kSession}, kLeaveSession}},
        {"MacroEndlessDevice",
         [](const std::string& d) { linkTo(macro(d), "/dev/zero"); },
         {kToList, kToSession, {{"M-a", "F1"}, "HELP"}, {{"Escape"}, kSession}, kLeaveSession}},
        {"MacroCountBeyondItsKeys",
         [](const std::string& d) { write(macro(d), std::string("\x30\x75N", 3)); },
         // Plays the one key it holds ("N" in the FICA question), then the keyboard again.
         {kToList, kToSession, {{"M-a", "F1"}, "HELP"}, {{"Escape"}, kSession}, kLeaveSession}},
        // A macro name planted as a link to another file: recording is
        // refused like a pipe, and the file it points to keeps its bytes.
        {"MacroRecordThroughALink",
         [](const std::string& d) { linkTo(d + "/CO1/MACRO.Q", "../COMMON.DAT"); },
         {kToList, kToSession, {{"C-r", "q", "F1"}, "HELP"}, {{"Escape"}, kSession}, kLeaveSession}},

        // The printer, opened when a report starts (Shift-F10, then F10 prints
        // every table to printer 1): a pipe nobody reads is no printer.
        {"PrinterPipeWithoutReader",
         [](const std::string& d) { fifo(d + "/printer.fifo"); },
         {kToList,
          kToSession,
          {{"S-F10"}, "Use arrow keys to select options."},
          {{"F10"}, "Printer error 68 - Device unavailable."},
          {{"Escape", "Escape"}, "F10 Save"},
          kLeaveSession},
         {},
         [](const std::string& d) { return "--device LPT1=" + d + "/printer.fifo"; }},
    };
    return all;
}

class MalformedInput : public ::testing::TestWithParam<size_t> {};

TEST_P(MalformedInput, EndsInTheProgramsOwnMessageAndChangesNothing) {
    SKIP_WITHOUT_TMUX();
    const MalformedCase& c = cases()[GetParam()];
    TmuxSession t;
    c.spoil(t.demo());
    const auto before = snapshot(t.demo());
    const std::string options = c.options ? c.options(t.demo()) : "";
    const std::string command = std::string("env LANG=C.UTF-8 LC_ALL=C.UTF-8 '") + QLPTAX_BINARY + "' " + options;
    t.startShell(command + "; echo \"EXIT-STATUS $?\"");
    for (const Step& step : c.steps) {
        if (!step.keys.empty()) t.keys(step.keys);
        // The whole pane with wrapped lines joined: what the program printed
        // as it ended stays in the scrollback.
        auto joined = [&] { return t.tmux({"capture-pane", "-p", "-J", "-S", "-", "-t", "e2e"}).output; };
        ASSERT_TRUE(t.waitFor([&](const std::string&) { return joined().find(step.text) != std::string::npos; }, 8000))
            << c.name << ": waited for \"" << step.text << "\"\n"
            << t.everything();
    }
    ASSERT_TRUE(t.waitForEnd(5000)) << c.name << ": the program is still running\n" << t.screen();
    auto after = snapshot(t.demo());
    for (const std::string& name : c.created) {
        EXPECT_EQ(after.count(name), 1u) << name;
        after.erase(name);
    }
    for (const auto& [name, what] : before)
        EXPECT_EQ(after[name].substr(0, 200), what.substr(0, 200)) << c.name << ": " << name;
    EXPECT_EQ(after, before) << c.name << ": a file changed";
    // The demo's files must be removable again.
    for (const auto& entry : fs::recursive_directory_iterator(t.demo()))
        if (fs::is_regular_file(entry.symlink_status()))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedInput, ::testing::Range<size_t>(0, cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return std::string(cases()[info.param].name);
                         });

}  // namespace
}  // namespace qlp
