#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include "base/text_helpers.h"
#include "input/key_codes.h"
#include "platform/dos_error.h"
#include "session/session_fixture.h"
#include "taxdata/catalogue.h"
#include "taxdata/tax_file_v26.h"
#include "widgets/ui.h"

namespace qlp {
namespace {

using test::Installation;
using test::rowText;

// The built-in table of a key as a set of the given version receives it.
TaxTable builtIn(const std::string& key, TaxFileVersion version) {
    HeadlessPlatform platform;
    Ui p(platform);
    p.taxSet.version = version;
    const TableFind find = findBuiltInTable(p, key, "");
    EXPECT_TRUE(find.found()) << key;
    installBuiltInTable(p, 3, find.table);
    return p.taxSet.slots[3];
}

// Fields of a table that the catalogue sets (the note is the slot's own).
void expectSameTable(const TaxTable& actual, const TaxTable& expected) {
    TaxTable a = actual;
    TaxTable e = expected;
    a.note.clear();
    e.note.clear();
    EXPECT_EQ(a, e) << "expected " << expected.name << ", got " << actual.name;
}

auto expectRowStartsWith(int row, int col, std::string text) {
    return [=](const TextScreen& s) {
        EXPECT_EQ(rowText(s, row, col, col + static_cast<int>(text.size()) - 1), text) << "row " << row;
    };
}

struct Session {
    Installation installation;
    HeadlessPlatform platform;
    // Picks the preselected company (the first) and moves from the FICA
    // field to the first table row.
    Session& toFirstTableRow() {
        platform.key(keys::kEnter).key(keys::kEnter).key(keys::kEnter);
        return *this;
    }
};

TEST(UpdateSession, InstallByCodeAndSave) {
    Session t;
    t.toFirstTableRow();
    t.platform.type("WI04");
    t.platform.key(keys::kEnter);
    t.platform.key(keys::kF10, [](const TextScreen& s) {
        // Installed: the full code and name on slot 3's row; the cursor moved on.
        EXPECT_EQ(rowText(s, 6, 1, 13), "\xBA 3 \xBAWI040681");
        EXPECT_EQ(rowText(s, 6, 16, 24), "WI040681:");
        EXPECT_EQ(rowText(s, 23, 11, 33), "Enter the table number.");
    });
    t.platform.key(keys::kEnter, expectRowStartsWith(12, 16, "Tax table changes have been recorded in Quillbook"));
    const ProgramExit exit = t.installation.run(t.platform);
    EXPECT_EQ(exit.status, 0);
    EXPECT_EQ(t.platform.pendingKeys(), 0u);

    const TaxTableSet after = t.installation.readCompany(1);
    EXPECT_EQ(after.tableCount, 3);
    expectSameTable(after.slots[3], builtIn("WI04", TaxFileVersion::V26));
    EXPECT_EQ(after.slots[3].name.substr(0, 10), "WI040681: ");
    // FICA and the federal tables were not asked for: unchanged.
    EXPECT_EQ(after.ficaLimit, 5340000);
    EXPECT_EQ(after.slots[1].name, "FD010191: FEDERAL WITHHOLDING - SINGLE");
    EXPECT_EQ(after.headerText1.substr(0, 16), "CARRIED TEXT ONE");
}

// Shift-F keys the session has not enabled beep and change nothing: not on a
// table row with a code typed, not on the FICA question.
TEST(UpdateSession, DisabledShiftKeysBeepAndAreIgnored) {
    Session t;
    size_t tonesBefore = 0;
    t.platform.key(keys::kEnter);  // the company
    t.platform.key('Y', [&](const TextScreen&) { tonesBefore = t.platform.tones.size(); });
    t.platform.key(keys::shiftFunctionKey(2));
    t.platform.key(keys::kEsc, [&](const TextScreen& s) {
        EXPECT_EQ(t.platform.tones.size(), tonesBefore + 1);
        // Still on the FICA question.
        EXPECT_NE(rowText(s, 23).find("Do you wish to update the fica"), std::string::npos) << rowText(s, 23);
    });
    t.platform.key(keys::kEnter).key(keys::kEnter);  // Esc dropped the answer; on to slot 3
    t.platform.type("AL01");
    t.platform.key(keys::shiftFunctionKey(5), [&](const TextScreen&) { tonesBefore = t.platform.tones.size(); });
    t.platform.key(keys::kEsc, [&](const TextScreen& s) {
        EXPECT_EQ(t.platform.tones.size(), tonesBefore + 1);
        EXPECT_EQ(rowText(s, 6, 6, 13), "AL01    ");
        EXPECT_EQ(rowText(s, 6, 16, 24), std::string(9, ' '));  // nothing installed
    });
    const ProgramExit exit = t.installation.run(t.platform);
    EXPECT_EQ(exit.status, 0);
    EXPECT_EQ(t.installation.readCompany(1).tableCount, 2);
}

// Codes are typed in any case and shown as the catalogue writes them; a
// slot passed over again shows the full code of its table.
TEST(UpdateSession, CodeIsUpperCasedAndTheFullCodeStays) {
    Session t;
    t.toFirstTableRow();
    t.platform.type("wi04");
    t.platform.key(keys::kEnter, [](const TextScreen& s) { EXPECT_EQ(rowText(s, 6, 6, 13), "WI04    "); });
    t.platform.key(keys::kUp, [](const TextScreen& s) { EXPECT_EQ(rowText(s, 7, 6, 13), "        "); });
    t.platform.key(keys::kEnter, [](const TextScreen& s) {
        EXPECT_EQ(rowText(s, 6, 6, 13), "WI040681");
        EXPECT_EQ(rowText(s, 6, 16, 24), "WI040681:");
    });
    t.platform.key(keys::kF10, [](const TextScreen& s) { EXPECT_EQ(rowText(s, 6, 6, 13), "WI040681"); });
    t.platform.key(keys::kEnter, expectRowStartsWith(12, 16, "Tax table changes have been recorded in Quillbook"));
    t.installation.run(t.platform);
    const TaxTableSet after = t.installation.readCompany(1);
    EXPECT_EQ(after.tableCount, 3);
    expectSameTable(after.slots[3], builtIn("WI04", TaxFileVersion::V26));
}

TEST(UpdateSession, FicaAndFederalAnswersReplaceTheBuiltInValues) {
    Session t;
    t.platform.key(keys::kEnter);  // the company
    t.platform.key('Y').key(keys::kRight);
    t.platform.key('Y', expectRowStartsWith(4, 33, "Y")).key(keys::kF10);
    t.platform.key(keys::kEnter, expectRowStartsWith(12, 16, "Tax table changes"));
    t.installation.run(t.platform);
    const TaxTableSet after = t.installation.readCompany(1);
    EXPECT_EQ(after.ficaRate1, 7650);
    EXPECT_EQ(after.ficaLimit, 5550000);
    EXPECT_EQ(after.ficaExtraLimit, 700000);
    EXPECT_EQ(after.socialSecurityLimit, 5550000);
    EXPECT_EQ(after.medicareLimit, 13020000);
    EXPECT_EQ(after.headerNumber2, -2);  // carried fields stay
    EXPECT_EQ(after.slots[1].name, "FD010392: FEDERAL WITHHOLDING - SINGLE");
    EXPECT_EQ(after.slots[1].wageBasis, "0");
    EXPECT_EQ(after.slots[1].exemption, 230000);
    EXPECT_EQ(after.slots[1].brackets[4], (TaxBracket{kNoUpperBound, 996100, 3100000}));
    EXPECT_EQ(after.slots[2].name, "FD020392: FEDERAL WITHHOLDING - MARRIED, JOINT");
    EXPECT_EQ(after.slots[2].brackets[1].notOver, 600000);
}

TEST(UpdateSession, HelpOnTheFederalFieldKeepsItsAnswerAndRightMovesToTheTableRows) {
    Session t;
    test::writeFile(t.installation.dir.file("QLPTAX.HLP"), test::readFile(QLPTAX_SOURCE_DIR "/help/QLPTAX.HLP"));
    std::string helpTopic;
    t.platform.key(keys::kEnter).key(keys::kRight);
    t.platform.key('Y').key(keys::kF1);
    t.platform.key(keys::kEsc, [&](const TextScreen& s) {
        for (int row = 1; row <= 25; ++row) helpTopic += rowText(s, row) + "\n";
    });
    // Back on the federal field with its previous answer: the Y typed before
    // F1 was not taken.
    t.platform.key(keys::kRight, [](const TextScreen& s) {
        EXPECT_EQ(rowText(s, 4, 71, 71), "N");
        EXPECT_EQ(rowText(s, 23, 9, 71), "Do you want to update federal tables.  F10 = Save  ESC = Cancel");
    });
    t.platform.key(keys::kEsc, [](const TextScreen& s) {
        EXPECT_EQ(rowText(s, 23, 11, 33), "Enter the table number.");
        EXPECT_EQ(s.cursorRow(), 6);
    });
    t.installation.run(t.platform);
    EXPECT_NE(helpTopic.find(" HELP "), std::string::npos) << helpTopic;
    EXPECT_NE(helpTopic.find("federal"), std::string::npos) << helpTopic;
    EXPECT_EQ(helpTopic.find("There is no help available"), std::string::npos) << helpTopic;
}

TEST(UpdateSession, EscWithoutChangesAsksNothingAndWritesNothing) {
    Session t;
    const auto before = t.installation.companyFileBytes(1);
    t.platform.key(keys::kEnter).key('Y').key(keys::kEsc);
    const ProgramExit exit = t.installation.run(t.platform);
    EXPECT_EQ(exit.status, 0);
    EXPECT_EQ(t.installation.companyFileBytes(1), before);
}

TEST(UpdateSession, EscAfterAnInstallAsksAndEscInTheQuestionGoesBack) {
    Session t;
    const auto before = t.installation.companyFileBytes(1);
    t.toFirstTableRow();
    t.platform.type("AL01").key(keys::kEnter);
    t.platform.key(keys::kEsc);  // slot 4: leave
    t.platform.key(keys::kEsc, expectRowStartsWith(12, 14, "Changes made during this session will be cancelled."));
    // Back in slot 4; Esc again, and Enter leaves without saving.
    t.platform.key(keys::kEsc, expectRowStartsWith(23, 11, "Enter the table number."));
    t.platform.key(keys::kEnter);
    t.installation.run(t.platform);
    EXPECT_EQ(t.installation.companyFileBytes(1), before);
}

TEST(UpdateSession, InstallFromTheListWithEnterAndWithF10) {
    Session t;
    t.toFirstTableRow();
    // The list opens on its first entry; Down twice and Enter picks the third.
    t.platform.key(keys::kF6).key(keys::kDown).key(keys::kDown);
    t.platform.key(keys::kEnter, expectRowStartsWith(14, 35, "TAX TABLE LIST"));
    // Slot 4: the list opens after the last pick; End and F10 pick the last
    // entry and save at once.
    t.platform.key(keys::kF6).key(keys::kEnd);
    t.platform.key(keys::kF10);
    t.platform.key(keys::kEnter, expectRowStartsWith(12, 16, "Tax table changes"));
    t.installation.run(t.platform);
    const TaxTableSet after = t.installation.readCompany(1);
    EXPECT_EQ(after.tableCount, 4);
    EXPECT_EQ(after.slots[3].name.substr(0, 8), "AL030291");
    EXPECT_EQ(after.slots[4].name, "WY010000: WYOMING WITHHOLDING - (NO TAX)");
}

TEST(UpdateSession, ReplaceWarnsOnlyWhenTheTableChanges) {
    Session t;
    t.installation.company1.slots[3] =
        test::fixtureTable("WI040681: WISCONSIN WITHHOLDING - MARRIED, JOINT, 1 OR MORE", 0, 500000);
    t.installation.company1.slots[4] = test::fixtureTable("WI010681: WISCONSIN WITHHOLDING - SINGLE", 0, 500000);
    t.installation.company1.tableCount = 4;
    t.installation.write();
    t.toFirstTableRow();
    // Same table, other date part: no question, reinstalled from the catalogue.
    t.platform.type("WI040692").key(keys::kEnter);
    // Another table: the warning; Esc drops the entry.
    t.platform.type("MN01").key(keys::kEnter);
    t.platform.key(keys::kEsc, expectRowStartsWith(12, 16, "Changing an existing table will not automatically"));
    // Again, and Enter goes on: installed, and Enter moves down.
    t.platform.type("MN01").key(keys::kEnter);
    t.platform.key(keys::kEnter);
    t.platform.key(keys::kF10);
    t.platform.key(keys::kEnter);
    t.installation.run(t.platform);
    const TaxTableSet after = t.installation.readCompany(1);
    expectSameTable(after.slots[3], builtIn("WI04", TaxFileVersion::V26));
    expectSameTable(after.slots[4], builtIn("MN01", TaxFileVersion::V26));
    EXPECT_EQ(after.slots[3].note,
              std::string(48, '.') + "M");  // the slot's note stays (its last byte is the next name's first)
}

TEST(UpdateSession, DeleteLeavesAGapThatTheSaveRefusesUntilMended) {
    Session t;
    const char* codes[] = {"AL01", "AR01", "CA01", "CO01", "DE01"};
    t.toFirstTableRow();
    for (const char* code : codes) t.platform.type(code).key(keys::kEnter);
    // Back up to slot 4 and delete it.
    t.platform.key(keys::kUp).key(keys::kUp).key(keys::kUp).key(keys::kUp);
    t.platform.key(keys::kShiftF3, expectRowStartsWith(23, 11, "Enter the table number."));
    t.platform.key(keys::kEnter, expectRowStartsWith(12, 20, "Press ENTER to delete highlighted table."));
    t.platform.key(keys::kF10, [](const TextScreen& s) { EXPECT_EQ(rowText(s, 7, 1, 13), "\xBA 4 \xBA        "); });
    t.platform.key(keys::kEnter, expectRowStartsWith(12, 17, "Tax tables cannot have blank tables in between"));
    // Fill the gap and save.
    t.platform.type("AZ02").key(keys::kF10);
    t.platform.key(keys::kEnter, expectRowStartsWith(12, 16, "Tax table changes"));
    t.installation.run(t.platform);
    const TaxTableSet after = t.installation.readCompany(1);
    EXPECT_EQ(after.tableCount, 7);
    EXPECT_EQ(after.slots[4].name.substr(0, 5), "AZ020");
    EXPECT_EQ(after.slots[7].name.substr(0, 4), "DE01");
}

TEST(UpdateSession, BlankTableRuleRefusesAnEntryAfterAGap) {
    Session t;
    const auto before = t.installation.companyFileBytes(1);
    t.toFirstTableRow();
    t.platform.key(keys::kDown).key(keys::kDown);  // slot 5, slots 3 and 4 empty
    t.platform.type("WI04").key(keys::kEnter);
    t.platform.key(keys::kEnter, expectRowStartsWith(12, 17, "Tax tables cannot have blank tables in between"));
    t.platform.key(keys::kEsc, [](const TextScreen& s) { EXPECT_EQ(rowText(s, 8, 1, 13), "\xBA 5 \xBA        "); });
    t.platform.key(keys::kEnter);  // the refused entry still counts as a change: the question
    t.installation.run(t.platform);
    EXPECT_EQ(t.installation.companyFileBytes(1), before);
}

TEST(UpdateSession, UnknownCodeIsRefusedWithItsNotice) {
    Session t;
    t.toFirstTableRow();
    t.platform.type("XY99").key(keys::kEnter);
    t.platform.key(keys::kEnter, expectRowStartsWith(12, 19, "The tax table name entered does not exist."));
    t.platform.key(keys::kEsc);
    t.platform.key(keys::kEnter);  // the slot counts as changed: the question
    t.installation.run(t.platform);
    EXPECT_EQ(t.installation.readCompany(1).tableCount, 2);
}

TEST(UpdateSession, TableWithoutColonIsKeptAndIsNoGap) {
    Session t;
    t.installation.company1.slots[3] = test::fixtureTable("CITY OF HARBOR LANE OCCUPATIONAL TAX", 0, 100000);
    t.installation.company1.tableCount = 3;
    t.installation.write();
    t.toFirstTableRow();
    t.platform.key(keys::kDown, [](const TextScreen& s) {
        EXPECT_EQ(rowText(s, 6, 6, 13), "CITY OF ");
        EXPECT_EQ(rowText(s, 6, 16, 51), "CITY OF HARBOR LANE OCCUPATIONAL TAX");
    });
    t.platform.type("NY01").key(keys::kF10);
    t.platform.key(keys::kEnter);
    t.installation.run(t.platform);
    const TaxTableSet after = t.installation.readCompany(1);
    EXPECT_EQ(after.tableCount, 4);
    EXPECT_EQ(after.slots[3].name, "CITY OF HARBOR LANE OCCUPATIONAL TAX");
    EXPECT_EQ(after.slots[3].brackets[2].percent, 100000);
    EXPECT_EQ(after.slots[4].name.substr(0, 4), "NY01");
}

TEST(UpdateSession, LegacyCompanyReceivesLegacyTables) {
    Session t;
    t.platform.key(keys::kDown).key(keys::kEnter);  // the second company (V25)
    t.platform.key(keys::kEnter).key('Y').key(keys::kEnter);
    t.platform.type("AZ01").key(keys::kEnter);
    t.platform.type("CT09").key(keys::kF10);
    t.platform.key(keys::kEnter);
    t.installation.run(t.platform);
    const std::vector<uint8_t> bytes = t.installation.companyFileBytes(2);
    ASSERT_GE(bytes.size(), 9u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 9), "PRTAX.V25");
    const TaxTableSet after = t.installation.readCompany(2);
    EXPECT_EQ(after.tableCount, 4);
    EXPECT_EQ(after.slots[1].name, "FD010392: FEDERAL WITHHOLDING - SINGLE");
    EXPECT_EQ(after.slots[1].wageBasis, "G");
    EXPECT_EQ(after.slots[1].brackets[2].percent, 15000);  // 15.000 %, three decimals
    EXPECT_EQ(after.slots[3].name, "AZ010492: ARIZONA WITHHOLDING - SINGLE (22% RATE)");
    EXPECT_EQ(after.slots[3].brackets[2].percent, 3300);
    EXPECT_EQ(after.slots[3].brackets[3].percent, 6160);
    EXPECT_EQ(after.slots[3].brackets[4].percent, 6820);
    EXPECT_EQ(after.slots[4].name, "CT090192: CONNECTICUT WITHHOLDING - SINGLE/MARR-SEP($74,985-$82,992)");
}

TEST(UpdateSession, ExtendedLayoutHas26LetteredSlots) {
    Session t;
    t.installation.extended = true;
    t.installation.write();
    t.platform.key(keys::kEnter);  // the company
    // On the FICA field End shows the last page and the cursor stays.
    t.platform.key(keys::kEnd, [](const TextScreen& s) {
        EXPECT_EQ(rowText(s, 6, 1, 5), "\xBA C \xBA");
        EXPECT_EQ(rowText(s, 21, 1, 5), "\xBA R \xBA");
    });
    t.platform.key(keys::kDown, [](const TextScreen& s) {
        EXPECT_EQ(rowText(s, 6, 1, 5), "\xBA K \xBA");
        EXPECT_EQ(rowText(s, 21, 1, 5), "\xBA Z \xBA");
        EXPECT_NE(rowText(s, 23).find("fica"), std::string::npos);
    });
    // Down twice: the federal field, then the last slot.
    t.platform.key(keys::kDown);
    t.platform.key(keys::kEsc, [](const TextScreen& s) {
        EXPECT_EQ(rowText(s, 23, 11, 33), "Enter the table number.");
        EXPECT_EQ(s.cursorRow(), 21);
    });
    t.installation.run(t.platform);
}

TEST(UpdateSession, NineSlotLayoutScrollsWithinItsSlots) {
    Session t;
    t.toFirstTableRow();
    t.platform.key(keys::kPgDn);
    t.platform.key(keys::kDown, [](const TextScreen& s) {
        EXPECT_EQ(rowText(s, 6, 1, 5), "\xBA 3 \xBA");
        EXPECT_EQ(rowText(s, 12, 1, 5), "\xBA 9 \xBA");
        EXPECT_EQ(rowText(s, 13, 1, 5), "\xBA   \xBA");
    });
    t.platform.key(keys::kEsc);
    t.installation.run(t.platform);
}

// The count the file receives is the highest used slot the layout offers: a
// 9-slot installation never gets more than 9, and the tables its file holds
// above slot 9 keep their bytes; the 26-slot layout counts them.
TEST(UpdateSession, TableCountStaysWithinTheLayout) {
    for (const bool extended : {false, true}) {
        SCOPED_TRACE(extended ? "26 slots" : "9 slots");
        Session t;
        t.installation.extended = extended;
        TaxTableSet& set = t.installation.company1;
        for (int slot = 3; slot <= 12; ++slot)
            set.slots[slot] = test::fixtureTable(
                "AL0" + std::to_string(slot % 10) + "0291: ALABAMA TABLE " + std::to_string(slot), 0, 200000);
        set.tableCount = 12;
        t.installation.write();
        const std::vector<uint8_t> before = t.installation.companyFileBytes(1);
        t.platform.key(keys::kEnter).key(keys::kF10);  // the company, then save at once
        t.installation.run(t.platform);

        const std::vector<uint8_t> after = t.installation.companyFileBytes(1);
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(after[77] | (after[78] << 8), extended ? 12 : 9);
        if (!extended) {
            // From the first byte of record 10 on, nothing was written.
            EXPECT_TRUE(std::equal(after.begin() + 740 * 10, after.end(), before.begin() + 740 * 10));
        }
        EXPECT_EQ(t.installation.readCompany(1).slots[9].name, "AL090291: ALABAMA TABLE 9");
    }
}

// A failed write: the box says what is wrong inside its borders, the file
// is unchanged, and ESC goes back to the session with the changes kept.
TEST(UpdateSession, FailedSaveKeepsTheFileAndTheSession) {
    struct Case {
        int operation;  // the file operation of the save that fails: 1 the read
                        // of the old file, 3 the new file beside it
        int error;
        std::string reason;
    };
    const Case cases[] = {
        {1, dos::kDiskFull, "Tax tables NOT saved: the disk is full."},
        {1, dos::kPathFileAccess, "Tax tables NOT saved: access was denied."},
        {3, dos::kPathFileAccess, "Tax tables NOT saved: the folder allows no new file."},
        {3, dos::kWriteProtected, "Tax tables NOT saved: the disk is write protected."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        Session t;
        const auto before = t.installation.companyFileBytes(1);
        t.toFirstTableRow();
        t.platform.type("WI04").key(keys::kEnter);
        t.platform.key(keys::kF10, [&](const TextScreen&) { t.platform.files().failOperation(c.operation, c.error); });
        t.platform.key(keys::kEsc, [&](const TextScreen& s) {
            const std::string second =
                "PRTAX.DAT is unchanged (error " + std::to_string(c.error) + ").  Try the save again?";
            EXPECT_EQ(trimBlanks(rowText(s, 12, 11, 69)), c.reason);
            EXPECT_EQ(trimBlanks(rowText(s, 13, 11, 69)), second);
            for (int row : {12, 13}) {
                EXPECT_EQ(s.charAt(row, 10), 0xBA) << "left border, row " << row;
                EXPECT_EQ(s.charAt(row, 70), 0xBA) << "right border, row " << row;
            }
            EXPECT_NE(rowText(s, 15).find("Press ENTER to continue, ESC to cancel"), std::string::npos);
        });
        // Back in the session: Esc asks, Enter leaves.
        t.platform.key(keys::kEsc, expectRowStartsWith(23, 11, "Enter the table number."));
        t.platform.key(keys::kEnter);
        const ProgramExit exit = t.installation.run(t.platform);
        EXPECT_EQ(exit.status, 0);
        EXPECT_EQ(t.installation.companyFileBytes(1), before);
    }
}

// ENTER and F10 in the box write again at once.
TEST(UpdateSession, SaveCanBeTriedAgainAfterAFailure) {
    for (const int retryKey : {keys::kEnter, keys::kF10}) {
        Session t;
        t.toFirstTableRow();
        t.platform.type("WI04").key(keys::kEnter);
        t.platform.key(keys::kF10,
                       [&](const TextScreen&) { t.platform.files().failOperation(1, dos::kWriteProtected); });
        t.platform.key(retryKey, expectRowStartsWith(12, 15, "Tax tables NOT saved: the disk is write protected."));
        t.platform.key(keys::kEnter, expectRowStartsWith(12, 16, "Tax table changes"));
        t.installation.run(t.platform);
        const TaxTableSet after = t.installation.readCompany(1);
        EXPECT_EQ(after.tableCount, 3);
        EXPECT_EQ(after.slots[3].name.substr(0, 4), "WI04");
    }
}

TEST(CompanySelection, EscInTheCompanyListEndsWithoutASession) {
    Session t;
    t.platform.key(keys::kEsc, expectRowStartsWith(7, 33, "CHOOSE A COMPANY"));
    const ProgramExit exit = t.installation.run(t.platform);
    EXPECT_EQ(exit.status, kExitDone);
    EXPECT_TRUE(exit.lines.empty());
}

TEST(CompanySelection, CompanyWithoutTaxFileGetsTheNotice) {
    Session t;
    ::unlink(t.installation.dir.file("CO1/PRTAX.DAT").c_str());
    t.platform.key(keys::kEnter);
    t.platform.key(keys::kEnter, expectRowStartsWith(12, 14, "There must be at least one employee card set up for"));
    EXPECT_EQ(t.installation.run(t.platform).status, kExitError);
    EXPECT_FALSE(test::pathExists(t.installation.dir.file("CO1/PRTAX.DAT")));
}

TEST(CompanySelection, CorruptedTaxFileEndsAfterItsMessage) {
    Session t;
    test::writeFile(t.installation.dir.file("CO1/PRTAX.DAT"), "PRTAX.V26 but far too short");
    t.platform.key(keys::kEnter);
    t.platform.key(keys::kEnter, expectRowStartsWith(12, 24, "Payroll tax table file corrupted."));
    EXPECT_EQ(t.installation.run(t.platform).status, kExitError);
    EXPECT_EQ(test::readFile(t.installation.dir.file("CO1/PRTAX.DAT")).size(), 27u);
}

}  // namespace
}  // namespace qlp
