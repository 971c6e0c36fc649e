#include "printing/print_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/text_helpers.h"
#include "files/common_control_file.h"
#include "input/key_codes.h"
#include "input/keyboard_layer.h"
#include "platform/headless_platform.h"
#include "report/report_writer.h"
#include "taxdata/catalogue.h"
#include "test_support.h"
#include "widgets/ui.h"

namespace qlp {
namespace {

constexpr uint8_t kMark = 0xFE;

// The options screen drawn for a company with 0, 1 or 2 printers, in a
// directory holding the program's help files.
struct OptionsRig : test::ProgramRig {
    test::TempDir dir;
    OptionsForm form;

    explicit OptionsRig(int printers) {
        for (const char* name : {"TAX.HLP", "QLP5.HLP", "GENERAL.HLP"})
            std::filesystem::copy_file(std::string(QLPTAX_SOURCE_DIR) + "/help/" + name, dir.file(name));
        Settings& s = p.settings;
        s.companyName = "Harbor Lane Bakery";
        s.workingDate = 920615;
        if (printers >= 1) {
            s.printers[1].name = "Office LaserJet";
            s.printers[1].portCode = 1;
        }
        if (printers >= 2) {
            s.printers[2].name = "Dot Matrix";
            s.printers[2].portCode = 5;
        }
        p.taxSet.version = TaxFileVersion::V26;
        fillCatalogueList(p);
        form = readOptionsForm(p, 0);
        drawOptionsScreen(p, form);
    }
    int run() { return runOptionsScreen(p, form); }
    PrintSelections choose(bool expectStarted = true) {
        PrintSelections selections;
        EXPECT_EQ(choosePrintOptions(p, form, selections), expectStarted);
        EXPECT_EQ(platform.pendingKeys(), 0u);
        return selections;
    }
};

auto cursorAt(int row, int col) {
    return [=](const TextScreen& s) {
        EXPECT_EQ(s.cursorRow(), row);
        EXPECT_EQ(s.cursorCol(), col);
    };
}

bool rowHas(const TextScreen& s, int row, const std::string& text) {
    return test::rowText(s, row).find(text) != std::string::npos;
}
bool screenHas(const TextScreen& s, const std::string& text) {
    for (int row = 1; row <= 25; ++row)
        if (rowHas(s, row, text)) return true;
    return false;
}

TEST(PrintOptions, DestinationGroupFollowsThePrinters) {
    struct Case {
        int printers;
        std::string row9, row10;  // columns 20..60
        int screenCol;            // the input position of "Screen"
    };
    const Case cases[] = {
        // No printer configured: printer 1 is LPT1 with the default settings.
        {0, "  [\xFE]Printer LPT1 [ ]Screen", "  [ ]File:  Filename....", 39},
        {1, "  [\xFE]Office LaserJet [ ]Screen", "  [ ]File:  Filename....", 42},
        {2, "  [\xFE]Office LaserJet  [ ]Dot Matrix", "  [ ]Screen      [ ]File:Filename....", 23},
    };
    for (const Case& c : cases) {
        OptionsRig rig(c.printers);
        const int screenRow = c.printers == 2 ? 10 : 9;
        rig.platform.check([&](const TextScreen& s) {
            EXPECT_EQ(test::rowText(s, 6, 1, 50), "\xBA  SELECT ITEMS      [\xFE]All tables   [ ]From/To   ");
            EXPECT_EQ(test::rowText(s, 7, 20, 60), "  Table........From                To    ");
            EXPECT_EQ(test::rowText(s, 9, 1, 17), "\xBA  REPORT TO     ");
            EXPECT_EQ(test::rowText(s, 9, 20, 60), padOrCut(c.row9, 41)) << c.printers;
            EXPECT_EQ(test::rowText(s, 10, 20, 60), padOrCut(c.row10, 41)) << c.printers;
            EXPECT_EQ(s.attrAt(9, 24), test::attr(0, 7));  // labels in the frame colours
            EXPECT_ROW(s, 2, std::string(32, ' ') + "PRINT TAX TABLES" + std::string(32, ' '));
            EXPECT_ROW(s, 24,
                       "F1 Help\xB3"
                       "F2 Edit\xB3"
                       "F3     \xB3"
                       "F4     \xB3"
                       "F5     \xB3"
                       "F6     \xB3"
                       "F7     \xB3"
                       "F8     \xB3"
                       "F9 Date\xB3"
                       "F10 Go  ");
        });
        // "S" moves to Screen; F1 there shows the Screen topic of QLP5 in
        // either layout (one printer counts its fields from 2).
        rig.platform.key(keys::kEnd).key('S', cursorAt(9, 23)).key(keys::kF1, cursorAt(screenRow, c.screenCol));
        rig.platform.key(keys::kEsc,
                         [](const TextScreen& s) { EXPECT_TRUE(screenHas(s, "Shows the report on the screen")); });
        rig.platform.key(keys::kF10);
        const PrintSelections sel = rig.choose();
        EXPECT_EQ(sel.destination, 0);
        EXPECT_EQ(sel.deviceName, "REPORT.OUT");
        EXPECT_TRUE(sel.allTables());
        EXPECT_EQ(rig.p.reportOutput, (ReportOutputChoice{0, 1}));
    }
}

TEST(PrintOptions, OnlyPrinterTwoIsOfferedAsTheOnePrinter) {
    test::ProgramRig rig;
    rig.p.settings.printers[2].name = "Back Office";
    rig.p.settings.printers[2].portCode = 3;
    OptionsForm form = readOptionsForm(rig.p, 0);
    drawOptionsScreen(rig.p, form);
    rig.platform.key(keys::kF10, [](const TextScreen& s) {
        EXPECT_EQ(test::rowText(s, 9, 20, 49), "  [\xFE]Back Office [ ]Screen    ");
    });
    EXPECT_EQ(runOptionsScreen(rig.p, form), keys::kF10);
    const PrintSelections sel = collectSelections(rig.p, form);
    EXPECT_EQ(sel.destination, 2);
    EXPECT_EQ(sel.deviceName, "LPT3:");
    EXPECT_EQ(rig.p.reportOutput, (ReportOutputChoice{1, 2}));
}

TEST(PrintOptions, KeysMoveTheCursorAndTheMarks) {
    OptionsRig rig(1);
    // Each check shows where the keys before it left the cursor.
    rig.platform
        .key(keys::kRight, cursorAt(6, 23))  // All tables
        .key(keys::kRight,
             [](const TextScreen& s) {  // From/To: the mark follows the cursor
                 EXPECT_EQ(s.charAt(6, 39), kMark);
                 EXPECT_EQ(s.charAt(6, 23), ' ');
                 EXPECT_EQ(s.attrAt(6, 39), test::attr(7, 1));  // the waiting choice is reversed
             })
        .key(keys::kTab, cursorAt(7, 40))    // Right: the From field
        .key(keys::kRight, cursorAt(7, 58))  // Tab: the To field
        .key(keys::kLeft,
             [](const TextScreen& s) {  // Right past the end: the first choice, marked
                 EXPECT_EQ(s.charAt(6, 23), kMark);
                 cursorAt(6, 23)(s);
             })
        .key(keys::kUp, cursorAt(7, 58))  // Left before the first choice: the last field
        .key(keys::kDown,
             [](const TextScreen& s) {  // Up: two fields back, not before the last choice
                 cursorAt(6, 39)(s);
                 EXPECT_EQ(s.charAt(6, 39), kMark);
             })
        .key('s', cursorAt(9, 23))           // Down: the next group, on its selected choice
        .key('x', cursorAt(9, 42))           // s: Screen
        .key(keys::kDown, cursorAt(9, 42))   // x: no choice begins with it (a beep)
        .key(keys::kEnd, cursorAt(6, 39))    // Down past the last group: group 1
        .key(keys::kPgUp, cursorAt(9, 42))   // End: the destination group
        .key(keys::kEnter, cursorAt(6, 39))  // PgUp: group 1
        .type("AL")                          // Enter on the last choice: into its text field
        .key(keys::kEnter)
        .type("AM")
        .key(keys::kPgDn)  // jumping away keeps what was typed
        .key(keys::kHome, cursorAt(9, 42))
        .key(keys::kF10, cursorAt(6, 39));
    const size_t tonesBefore = rig.platform.tones.size();
    const PrintSelections sel = rig.choose();
    EXPECT_EQ(rig.platform.tones.size() - tonesBefore, 1u);  // the beep for X
    EXPECT_EQ(sel.fromCode, "AL");
    EXPECT_EQ(sel.toCode, "AM");
    EXPECT_FALSE(sel.allTables());
    ASSERT_EQ(sel.ranges.size(), 1u);
    EXPECT_EQ(sel.ranges[0].keyword, 2);
    EXPECT_EQ(sel.destination, 0);
    EXPECT_EQ(rig.form.groups[0].fields[2].value, "AL");
}

TEST(PrintOptions, TableListFillsFromAndTo) {
    OptionsRig rig(2);
    const std::string first = rig.p.catalogue.list[0].substr(0, 8);
    const std::string second = rig.p.catalogue.list[1].substr(0, 8);
    rig.platform.key('F')
        .key(keys::kEnter)
        .key(keys::kF6, [](const TextScreen& s) { EXPECT_EQ(test::rowText(s, 24, 41, 48), "F6 Tble\xB3"); })
        .key(keys::kEnter, [](const TextScreen& s) { EXPECT_TRUE(screenHas(s, "TAX TABLE LIST")); })
        .key(keys::kEnter, [&](const TextScreen& s) { EXPECT_EQ(test::rowText(s, 7, 40, 47), first); })
        .key(keys::kF6)
        .key(keys::kEnter)  // the list opens on the entry after the one picked
        .key(keys::kDown, [&](const TextScreen& s) { EXPECT_EQ(test::rowText(s, 7, 58, 65), second); })
        .key(keys::kF6,
             [](const TextScreen& s) { EXPECT_EQ(test::rowText(s, 24, 41, 48), "F6     \xB3"); })  // not on choices
        .key('P')
        .key(keys::kRight)
        .key(keys::kF10);
    const PrintSelections sel = rig.choose();
    EXPECT_EQ(sel.fromCode, first);
    EXPECT_EQ(sel.toCode, second);
    // The picked tables themselves are in the range.
    EXPECT_TRUE(tableInRange(first.substr(0, 4), sel.fromCode, sel.toCode));
    EXPECT_TRUE(tableInRange(second.substr(0, 4), sel.fromCode, sel.toCode));
    EXPECT_EQ(sel.destination, 2);
    EXPECT_EQ(sel.deviceName, "COM2:");
    EXPECT_EQ(rig.p.reportOutput, (ReportOutputChoice{1, 2}));
}

TEST(PrintOptions, WorkingDateFromTheOptionsScreen) {
    OptionsRig rig(1);
    Settings& s = rig.p.settings;
    s.currentPeriod = 6;
    s.lastPeriod = 12;
    s.periodStart[6] = 920601;
    s.periodEnd[6] = 920630;
    std::vector<uint8_t> common = test::plainCommonRecord("Harbor Lane Bakery", "CO1\\");
    test::writeFile(rig.dir.file("COMMON.DAT"), common);
    rig.platform.key(keys::kF9)
        .type("0620")
        .key(keys::kEnter, [](const TextScreen& s) { EXPECT_EQ(test::rowText(s, 9, 33, 48), "SET WORKING DATE"); })
        .key(keys::kEsc, [](const TextScreen& s) {
            EXPECT_TRUE(rowHas(s, 1, "06/20/92"));  // the title line shows the new date
            EXPECT_EQ(s.charAt(6, 23), kMark);      // the screen is back
            EXPECT_EQ(test::rowText(s, 24, 65, 72), "F9 Date\xB3");
        });
    EXPECT_EQ(rig.run(), keys::kEsc);
    EXPECT_EQ(s.workingDate, 920620);
    test::putInt32(common, kWorkingDateOffset, 920620);
    EXPECT_EQ(test::readFile(rig.dir.file("COMMON.DAT")), common);
}

TEST(PrintOptions, FileNameRuleAndItsMessages) {
    OptionsRig rig(1);
    auto toFile = [&] { rig.platform.key(keys::kEnd).key('F').key(keys::kEnter); };
    // A lower-case extension is refused and the cursor stays on the field.
    toFile();
    rig.platform.type("tax.prn").key(keys::kEnter);
    rig.platform.key(keys::kEsc, [](const TextScreen& s) {
        EXPECT_TRUE(rowHas(s, 12, "Output filename extension must be '.PRN' ."));
    });
    rig.platform.check(cursorAt(10, 45));
    rig.platform.type("TAXES").key(keys::kF10);
    PrintSelections sel = rig.choose();
    EXPECT_EQ(sel.deviceName, "TAXES.PRN");
    EXPECT_TRUE(sel.toFile);
    EXPECT_EQ(sel.destination, 1);
    EXPECT_EQ(rig.form.groups[1].fields[3].value, "TAXES.PRN");

    // Accepted as they stand: .TXT, and an extension that only starts with .PRN.
    for (const std::string name : {"TABLES.TXT", "TABLES.PRNX"}) {
        OptionsRig other(1);
        other.platform.key(keys::kEnd).key('F').key(keys::kEnter).type(name).key(keys::kF10);
        EXPECT_EQ(other.choose().deviceName, name);
    }
}

TEST(PrintOptions, ValidationMessages) {
    // No file name: the notice, then the screen again as it stands.
    {
        OptionsRig rig(1);
        rig.platform.key(keys::kEnd).key('F').key(keys::kF10);
        rig.platform.key(keys::kEsc, [](const TextScreen& s) {
            EXPECT_TRUE(rowHas(s, 12, "Output filename not specified."));
            EXPECT_TRUE(rowHas(s, 13, "Press ESC to return to selection screen."));
        });
        rig.platform.key(keys::kEsc, cursorAt(6, 23));  // group 1's selected choice
        rig.choose(false);
    }
    // An existing file: overwritten only after ENTER.
    for (int answer : {int(keys::kEnter), int(keys::kEsc)}) {
        OptionsRig rig(1);
        test::writeFile(rig.dir.file("TAXES.PRN"), std::string("payroll notes"));
        rig.platform.key(keys::kEnd).key('F').key(keys::kEnter).type("TAXES").key(keys::kF10);
        rig.platform.key(' ', [](const TextScreen& s) {  // other keys ask again
            EXPECT_TRUE(rowHas(s, 12, "File TAXES.PRN already exists."));
            EXPECT_TRUE(rowHas(s, 13, "Press ENTER to overwrite the file."));
        });
        rig.platform.key(answer,
                         [](const TextScreen& s) { EXPECT_TRUE(rowHas(s, 12, "File TAXES.PRN already exists.")); });
        if (answer == keys::kEsc) rig.platform.key(keys::kEsc);
        rig.choose(answer == keys::kEnter);
        EXPECT_EQ(test::readFile(rig.dir.file("TAXES.PRN")),
                  std::vector<uint8_t>({'p', 'a', 'y', 'r', 'o', 'l', 'l', ' ', 'n', 'o', 't', 'e', 's'}));
    }
    // A name that cannot be a file: its reason and the correction prompt.
    {
        OptionsRig rig(1);
        std::filesystem::create_directory(rig.dir.file("OLD.PRN"));
        rig.platform.key(keys::kEnd).key('F').key(keys::kEnter).type("OLD").key(keys::kF10);
        rig.platform.key(keys::kEnter, [](const TextScreen& s) {
            EXPECT_TRUE(rowHas(s, 12, "Error 75 opening file OLD.PRN."));
            EXPECT_TRUE(rowHas(s, 13, "Press ENTER to correct filename."));
        });
        rig.platform.key(keys::kEsc);
        rig.choose(false);
    }
    // A device needs no check; a From/To pair of choice type is compared.
    {
        OptionsRig rig(1);
        PrintSelections sel;
        sel.deviceName = "LPT2:";
        EXPECT_TRUE(validateSelections(rig.p, sel));
        sel.ranges.push_back(RangeRow{"WI", "AL", FieldType::Text, 2});
        rig.platform.key(keys::kEsc, [](const TextScreen& s) {
            EXPECT_TRUE(rowHas(s, 12, "'TO' table name must be greater than 'FROM' table name."));
        });
        EXPECT_FALSE(validateSelections(rig.p, sel));
        sel.ranges[0].type = FieldType::TextAsTyped;  // the form's own fields are compared by the report
        EXPECT_TRUE(validateSelections(rig.p, sel));
    }
}

// The report makes its file but not the folder it names: a folder that is
// not there, or is a file, is refused before the report starts.
TEST(PrintOptions, FileInAFolderThatIsNotThereIsRefused) {
    const struct {
        const char* typed;
        bool accepted;
    } cases[] = {
        {"SUB\\TAXES", true}, {"sub\\TAXES", true},  // folders are matched without regard to case
        {"NODIR\\X", false},  {"NOTES\\X", false},  {"SUB\\NODIR\\X", false},
    };
    for (const auto& c : cases) {
        OptionsRig rig(1);
        std::filesystem::create_directory(rig.dir.file("SUB"));
        test::writeFile(rig.dir.file("NOTES"), std::string("notes"));
        const std::string name = std::string(c.typed) + ".PRN";
        rig.platform.key(keys::kEnd).key('F').key(keys::kEnter).type(c.typed).key(keys::kF10);
        if (!c.accepted) {
            rig.platform.key(keys::kEnter, [name](const TextScreen& s) {
                EXPECT_TRUE(rowHas(s, 12, "*ERROR* Path Not Found - " + name)) << test::rowText(s, 12);
                EXPECT_TRUE(rowHas(s, 13, "Press ENTER to correct filename."));
            });
            rig.platform.key(keys::kEsc, cursorAt(6, 23));
        }
        const PrintSelections selections = rig.choose(c.accepted);
        if (c.accepted) {
            EXPECT_EQ(selections.deviceName, name);
        }
        EXPECT_EQ(test::entriesOf(rig.dir.file("SUB")), std::vector<std::string>{}) << c.typed;
    }
}

// The screen report's file is replaced without a question when it is a
// screen report of this program's, whole or cut short by a kill; any other
// REPORT.OUT is asked about as every existing file is.
TEST(PrintOptions, ScreenReportLeftByAnEarlierRunIsReplacedWithoutAsking) {
    const std::string top = screenReportFirstLine() + "\r\n";
    const struct {
        const char* name;
        std::string content;
        bool asks;
    } cases[] = {
        {"a whole screen report", top + std::string(79, ' ') + "\r\n", false},
        {"cut short in its first line", top.substr(0, 20), false},
        {"empty", "", false},
        {"a file of the user's", "my notes\r\n", true},
        {"longer than the first line, not a report", std::string(200, 'x'), true},
    };
    for (const auto& c : cases) {
        OptionsRig rig(1);
        test::writeFile(rig.dir.file("REPORT.OUT"), c.content);
        PrintSelections sel;
        sel.destination = 0;
        sel.deviceName = "REPORT.OUT";
        bool asked = false;
        if (c.asks)
            rig.platform.key(keys::kEsc,
                             [&](const TextScreen& s) { asked = rowHas(s, 12, "File REPORT.OUT already exists."); });
        EXPECT_EQ(validateSelections(rig.p, sel), !c.asks) << c.name;
        EXPECT_EQ(asked, c.asks) << c.name;
        EXPECT_EQ(rig.platform.pendingKeys(), 0u) << c.name;
    }
}

TEST(PrintOptions, AllTablesIgnoresTheRangeAndEscLeaves) {
    OptionsRig rig(1);
    rig.platform.key(keys::kF1)
        .key(keys::kEsc, [](const TextScreen& s) { EXPECT_TRUE(screenHas(s, "All tables prints every state")); })
        .key(keys::kEnter)  // Enter on a choice that is not the last: the next group
        .key(keys::kHome, cursorAt(9, 23));
    rig.platform.key('F').key(keys::kEnter).type("WI").key(keys::kHome).key('A').key(keys::kF10);
    const PrintSelections sel = rig.choose();
    EXPECT_TRUE(sel.allTables());
    EXPECT_TRUE(sel.ranges.empty());
    EXPECT_EQ(sel.deviceName, "LPT1:");
    EXPECT_EQ(sel.destination, 1);

    OptionsRig other(1);
    other.platform.key('F').key(keys::kEnter).type("WI").key(keys::kEsc).key(keys::kEsc);
    EXPECT_EQ(other.run(), keys::kEsc);
    EXPECT_EQ(other.form.groups[0].fields[2].value, "");
}

TEST(PrintOptions, TableRange) {
    struct Case {
        const char* code;
        const char* from;
        const char* to;
        bool in;
    };
    const Case cases[] = {
        {"AL01", "AL", "AM", true},
        {"AL01", "AL", "AL", false},
        {"AK01", "AL", "AM", false},
        {"AL01", "AL010492", "AL010492", true},  // a table picked as From and To
        {"AL02", "AL010492", "AL010492", false},
        {"WI04", "AL01", "ZZZZ", true},
        {"AL01", "al", "am", false},  // lower case matches no code
        {"WI04", "WI", "AL", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tableInRange(c.code, c.from, c.to), c.in) << c.code << " " << c.from << " " << c.to;
}

TEST(PrintOptions, PrinterDevices) {
    EXPECT_EQ(printerDeviceName(0), "REPORT.OUT");
    EXPECT_EQ(printerDeviceName(3), "LPT3:");
    EXPECT_EQ(printerDeviceName(7), "COM4:");
    EXPECT_EQ(printerDeviceName(8), "LP43:");
    EXPECT_EQ(printerDeviceName(9), "LPT1:");
    EXPECT_EQ(printerDeviceName(-1), "");
}

}  // namespace
}  // namespace qlp
