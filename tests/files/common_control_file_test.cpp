#include "files/common_control_file.h"

#include <gtest/gtest.h>

#include "base/program_exit.h"
#include "platform/dos_error.h"
#include "platform/headless_platform.h"
#include "shell/startup.h"
#include "test_support.h"
#include "widgets/ui.h"

namespace qlp {
namespace {

using test::putInt16;
using test::putInt32;
using test::putText;

struct PrinterFixture {
    const char* name;
    int port, width, length, last;
    const char* setup;
    const char* eject;
    const char* lineEnd;
    const char* paper;
};

void putPrinter(std::vector<uint8_t>& b, size_t at, const PrinterFixture& f) {
    putText(b, at, f.name, 25);
    putInt16(b, at + 25, f.port);
    putInt16(b, at + 27, f.width);
    putInt16(b, at + 29, f.length);
    putInt16(b, at + 31, f.last);
    putText(b, at + 35, "", 1);
    putText(b, at + 36, "", 16);
    putText(b, at + 56, f.setup, 12);
    putText(b, at + 68, "", 6);
    putText(b, at + 74, "", 6);
    putText(b, at + 80, f.eject, 6);
    putText(b, at + 86, f.lineEnd, 6);
    putText(b, at + 92, "", 1);
    putText(b, at + 95, f.paper, 1);
}

// An extended COMMON.DAT built from the layout's offsets, every field this
// program uses holding a value of its own.
std::vector<uint8_t> extendedFixture(const std::string& dataPath = "CO1\\") {
    std::vector<uint8_t> b(2114, 0);
    putText(b, 0, "  Harbor Lane Bakery", 30);
    for (size_t at : {30u, 60u, 90u}) putText(b, at, "", 30);
    putText(b, 120, "", 10);
    putText(b, 130, dataPath, 20);
    putInt32(b, 150, 920615);
    for (int period = 0; period < 17; ++period) {
        putInt32(b, 154 + 8 * period, 920101 + 100 * period);
        putInt32(b, 158 + 8 * period, 920128 + 100 * period);
    }
    putInt16(b, 291, 6);   // current period
    putInt16(b, 293, 12);  // last period
    putInt16(b, 295, 6);   // code field digits
    putInt16(b, 297, 1);   // display type
    for (int i = 0; i < 9; ++i) {
        putInt16(b, 299 + 4 * i, i + 1);   // foregrounds 1..9
        putInt16(b, 301 + 4 * i, 15 - i);  // backgrounds 15..7
    }
    putInt16(b, 335, 0);  // sound off
    for (int i = 0; i < 5; ++i) putInt16(b, 404 + 2 * i, 1);
    putInt16(b, 414, 3);
    putInt16(b, 416, 0);
    putText(b, 418, "QLMENU.EXE", 12);
    putText(b, 430, "", 1);
    putInt16(b, 445, 0);
    putText(b, 447, "", 5);
    putPrinter(b, 453,
               {"Office laser", 1, 80, 66, 60,
                "\x1b"
                "E",
                "", "", "D"});
    putPrinter(b, 552,
               {"Cheque printer", 4, 132, 42, 40,
                "\x1b"
                "(s12H",
                "CNT", "\r", "S"});
    putInt16(b, 652, 5);  // left margin, mode 1
    putInt16(b, 654, 8);  // left margin, mode 2
    putInt16(b, 656, 2);  // top margin, mode 1
    putInt16(b, 658, 3);  // top margin, mode 2
    putText(b, 660,
            "\x1b"
            "&l6D",
            12);
    putText(b, 672,
            "\x1b"
            "&l8D",
            12);
    putInt16(b, 701, 0);
    putText(b, 1508, "CLNT", 4);
    putText(b, 1543, "SUPP", 4);
    putText(b, 1932, "", 7);
    putText(b, 1939, "", 7);
    putText(b, 1946, "", 1);
    return b;
}

struct Rig {
    test::TempDir dir;
    HeadlessPlatform platform;
    Ui p{platform};
    void write(const std::vector<uint8_t>& bytes) { test::writeFile(dir.file("COMMON.DAT"), bytes); }
    // The lines the reader ended the program with (empty when it returned).
    std::vector<std::string> readEnding() {
        return commonFileRefusal(readExtendedCommonFile(p.files(), p.settings, p.packageSettings));
    }
};

TEST(ExtendedCommonFile, ReadsEveryFieldThisProgramUses) {
    Rig rig;
    rig.write(extendedFixture());
    ASSERT_EQ(rig.readEnding(), std::vector<std::string>{});
    const Settings& s = rig.p.settings;
    EXPECT_EQ(s.companyName, std::string("  Harbor Lane Bakery") + std::string(10, ' '));
    EXPECT_EQ(s.dataPath, "CO1\\");
    EXPECT_EQ(s.workingDate, 920615);
    EXPECT_EQ(s.periodStart[0], 920101);
    EXPECT_EQ(s.periodEnd[16], 921728);
    EXPECT_EQ(s.currentPeriod, 6);
    EXPECT_EQ(s.lastPeriod, 12);
    EXPECT_EQ(s.codeFieldDigits, 6);
    const ColourScheme& c = s.colours;
    EXPECT_EQ(c.displayType, 1);
    EXPECT_EQ(c.fieldColours, (ColourPair{1, 15}));
    EXPECT_EQ(c.frameColours, (ColourPair{2, 14}));
    EXPECT_EQ(c.spareA, (ColourPair{3, 13}));
    EXPECT_EQ(c.titleLineColours, (ColourPair{4, 12}));
    EXPECT_EQ(c.listColours, (ColourPair{5, 11}));
    EXPECT_EQ(c.errorBoxColours, (ColourPair{6, 10}));
    EXPECT_EQ(c.promptColours, (ColourPair{7, 9}));
    EXPECT_EQ(c.questionBoxColours, (ColourPair{8, 8}));
    EXPECT_EQ(c.spareB, (ColourPair{9, 7}));
    EXPECT_EQ(s.soundOn, 0);
    EXPECT_EQ(s.startupSetting, 3);
    EXPECT_EQ(s.returnProgram, "QLMENU.EXE");

    const PrinterSetup& p1 = s.printers[1];
    EXPECT_EQ(p1.name, "Office laser");
    EXPECT_EQ(p1.portCode, 1);
    EXPECT_EQ(p1.lineWidth, 80);
    EXPECT_EQ(p1.pageLength, 66);
    EXPECT_EQ(p1.lastLine, 60);
    EXPECT_EQ(p1.setupText,
              "\x1b"
              "E");
    EXPECT_EQ(p1.pageEjectText, "");
    EXPECT_EQ(p1.lineEndText, "");
    EXPECT_EQ(p1.paperType, "D");
    const PrinterSetup& p2 = s.printers[2];
    EXPECT_EQ(p2.name, "Cheque printer");
    EXPECT_EQ(p2.portCode, 4);
    EXPECT_EQ(p2.lineWidth, 132);
    EXPECT_EQ(p2.pageLength, 42);
    EXPECT_EQ(p2.lastLine, 40);
    EXPECT_EQ(p2.setupText,
              "\x1b"
              "(s12H");
    EXPECT_EQ(p2.pageEjectText, "CNT");
    EXPECT_EQ(p2.lineEndText, "\r");
    EXPECT_EQ(p2.paperType, "S");

    // One print-mode block serves both printers.
    EXPECT_EQ(s.printModes[1].leftMargin, 5);
    EXPECT_EQ(s.printModes[2].leftMargin, 8);
    EXPECT_EQ(s.printModes[1].topMargin, 2);
    EXPECT_EQ(s.printModes[2].topMargin, 3);
    EXPECT_EQ(s.printModes[1].modeText,
              "\x1b"
              "&l6D");
    EXPECT_EQ(s.printModes[2].modeText,
              "\x1b"
              "&l8D");

    EXPECT_EQ(s.f4Allowed, 0);
    EXPECT_EQ(s.customerTerm, "CLNT");
    EXPECT_EQ(s.vendorTerm, "SUPP");
    EXPECT_FALSE(rig.p.openFiles[1]);  // closed again
}

TEST(ExtendedCommonFile, StartUpUsesItWhenAQlbnkFileIsPresent) {
    Rig rig;
    rig.write(extendedFixture("  CO2"));
    test::writeFile(rig.dir.file("qlbnk.dat"), std::string());
    initialise(rig.p);
    EXPECT_TRUE(rig.p.settings.extendedLayout);
    EXPECT_EQ(rig.p.settings.lastSlot, 26);
    EXPECT_EQ(rig.p.settings.companyName, "Harbor Lane Bakery");
    EXPECT_EQ(rig.p.settings.dataPath, "CO2\\");
    EXPECT_EQ(rig.p.console.currentColours, (ColourPair{1, 15}));
    EXPECT_EQ(rig.p.settings.printers[2].name, "Cheque printer");
}

TEST(ExtendedCommonFile, DataPathRule) {
    struct Case {
        const char* stored;
        const char* dataPath;
    } cases[] = {
        {"CO1", "CO1\\"},
        {"CO1\\", "CO1\\"},
        {"", "\\"},
        {" \t C:\\QLB\\CO3 \t", "C:\\QLB\\CO3\\"},
        {"C:\\QLB\\DATA\\COMPANY01", "C:\\QLB\\DATA\\COMPANY0\\"},  // only 20 characters are stored
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.write(extendedFixture(c.stored));
        ASSERT_EQ(rig.readEnding(), std::vector<std::string>{}) << c.stored;
        EXPECT_EQ(rig.p.settings.dataPath, c.dataPath) << "stored '" << c.stored << "'";
    }
}

TEST(ExtendedCommonFile, StopValuesLeaveThePrintersAndKeysAsTheyWere) {
    struct Case {
        int stopA, stopB;
        bool stops;
    } cases[] = {{999, 0, true}, {999, 1, false}, {998, 0, false}, {0, 999, false}};
    for (const Case& c : cases) {
        Rig rig;
        std::vector<uint8_t> bytes = extendedFixture();
        putInt16(bytes, 416, c.stopA);
        putInt16(bytes, 445, c.stopB);
        rig.write(bytes);
        rig.p.settings.printers[1].name = "Before";
        rig.p.settings.printModes[2].leftMargin = 77;
        rig.p.settings.f4Allowed = 1;
        rig.p.settings.customerTerm = "CUST";
        ASSERT_EQ(rig.readEnding(), std::vector<std::string>{});
        const Settings& s = rig.p.settings;
        EXPECT_EQ(s.printers[1].name, c.stops ? "Before" : "Office laser") << c.stopA << "/" << c.stopB;
        EXPECT_EQ(s.printModes[2].leftMargin, c.stops ? 77 : 8);
        EXPECT_EQ(s.f4Allowed, c.stops ? 1 : 0);
        EXPECT_EQ(s.customerTerm, c.stops ? "CUST" : "CLNT");
        // Blocks 1 to 3 are read either way.
        EXPECT_EQ(s.returnProgram, "QLMENU.EXE");
        EXPECT_EQ(rig.p.packageSettings.stopValueA, c.stopA);
        EXPECT_EQ(rig.p.packageSettings.stopValueB, c.stopB);
    }
}

TEST(ExtendedCommonFile, ReplacementRulesOfBlock3) {
    Rig rig;
    std::vector<uint8_t> bytes = extendedFixture();
    const int counts[] = {0, 7, 0, -2, 1};
    const int limits[] = {150, 99, 100, 0, -5};
    for (int i = 0; i < 5; ++i) {
        putInt16(bytes, 404 + 2 * i, counts[i]);
        putInt16(bytes, 435 + 2 * i, limits[i]);
    }
    rig.write(bytes);
    ASSERT_EQ(rig.readEnding(), std::vector<std::string>{});
    EXPECT_EQ(rig.p.packageSettings.countSettings, (std::array<int, 5>{1, 7, 1, -2, 1}));
    EXPECT_EQ(rig.p.packageSettings.limitSettings, (std::array<int, 5>{0, 99, 0, 0, -5}));
}

TEST(ExtendedCommonFile, ShortFilesAreRefusedAndChangeNothing) {
    struct Case {
        size_t size;
        bool stops;
        bool accepted;
    } cases[] = {
        {0, false, false},   {290, false, false},  {451, true, false},  {452, true, true},
        {452, false, false}, {1546, false, false}, {1547, false, true},
    };
    for (const Case& c : cases) {
        Rig rig;
        std::vector<uint8_t> bytes = extendedFixture();
        if (c.stops) putInt16(bytes, 416, 999);
        bytes.resize(c.size);
        rig.write(bytes);
        rig.p.settings.companyName = "Before";
        rig.p.settings.colours = ColourScheme::colour();
        const std::vector<std::string> lines = rig.readEnding();
        EXPECT_EQ(lines.empty(), c.accepted) << c.size;
        if (!c.accepted) {
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_EQ(lines[0], "COMMON.DAT is too short to be a common control file (" + std::to_string(c.size) +
                                    " bytes, " + std::to_string(c.stops ? 452 : 1547) + " needed).");
            EXPECT_EQ(lines[1], "Nothing was changed.");
            EXPECT_EQ(rig.p.settings.companyName, "Before");
            EXPECT_EQ(rig.p.settings.colours, ColourScheme::colour());
        }
        EXPECT_EQ(test::readFile(rig.dir.file("COMMON.DAT")), bytes);
        EXPECT_FALSE(rig.p.openFiles[1]);
    }
}

TEST(ExtendedCommonFile, MissingOrUnreadableFileEndsWithAMessage) {
    {
        Rig rig;
        const auto lines = rig.readEnding();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], "*ERROR* File Not Found - COMMON.DAT");
        EXPECT_FALSE(test::pathExists(rig.dir.file("COMMON.DAT")));  // the binary open made nothing
    }
    {
        Rig rig;
        rig.write(extendedFixture());
        rig.p.files().failOperation(1, dos::kDriveNotReady);  // the open
        EXPECT_EQ(rig.readEnding(), (std::vector<std::string>{"Please insert data disk in drive C and close door.",
                                                              "Nothing was changed."}));
    }
    {
        Rig rig;
        rig.write(extendedFixture());
        rig.p.settings.companyName = "Before";
        rig.p.files().failOperation(2, dos::kDeviceIoError);  // the read
        EXPECT_EQ(rig.readEnding(),
                  (std::vector<std::string>{"Error 57 reading file COMMON.DAT.", "Nothing was changed."}));
        EXPECT_EQ(rig.p.settings.companyName, "Before");
        EXPECT_FALSE(rig.p.openFiles[1]);
    }
}

TEST(ExtendedCommonFile, EncoderWritesTheLayout) {
    // The fixture holds what the encoder writes, apart from block 3's
    // values that are read but not kept as settings.
    std::vector<uint8_t> fixture = extendedFixture();
    Settings settings;
    PackageSettings package;
    ASSERT_EQ(decodeExtendedCommonFile(fixture, settings, package), 0u);
    settings.companyName = "  Harbor Lane Bakery";
    const std::vector<uint8_t> encoded = encodeExtendedCommonFile(settings);
    ASSERT_EQ(encoded.size(), fixture.size());
    for (size_t at = 0; at < fixture.size(); ++at) {
        if ((at >= 404 && at < 414) || (at >= 435 && at < 445)) continue;
        ASSERT_EQ(encoded[at], fixture[at]) << "offset " << at;
    }
    // What the encoder writes reads back the same.
    Settings again;
    ASSERT_EQ(decodeExtendedCommonFile(encoded, again, package), 0u);
    EXPECT_EQ(again.colours, settings.colours);
    EXPECT_EQ(again.printers[2].setupText, settings.printers[2].setupText);
    EXPECT_EQ(again.vendorTerm, "SUPP");
}

}  // namespace
}  // namespace qlp
