#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/text_helpers.h"
#include "files/company_tax_file.h"
#include "input/key_codes.h"
#include "platform/dos_error.h"
#include "platform/headless_platform.h"
#include "taxdata/tax_file_bytes.h"
#include "taxdata/tax_file_v25.h"
#include "taxdata/tax_file_v26.h"
#include "test_support.h"
#include "widgets/file_notices.h"
#include "widgets/ui.h"

namespace qlp {
namespace {

using test::putInt16;
using test::putInt32;
using test::putText;

// Offsets of the two layouts, copied from their layout tables (not from the
// code under test).
struct LayoutTable {
    const char* marker;
    size_t textWidth, ficaRate1, tableCount, socialSecurityRate1, headerNote, headerNoteWidth;
    size_t spacing;
    int brackets;
    // record offsets; basisPercent, amountType and limit only in V26
    size_t basis, basisPercent, amountType, limit, standardDeduction, exemption, credit;
    size_t notOver, baseAmount, percent, note, noteWidth;
    bool current;
};

const LayoutTable kV26Table{"PRTAX.V26", 20, 53, 77, 79, 103, 153, 740, 50,  70, 71,
                            75,          76, 80, 84, 88, 92,  292, 492, 692, 49, true};
const LayoutTable kV25Table{"PRTAX.V25", 11, 35, 59, 61, 85, 171, 256, 9,   70, 0,
                            0,           0,  71, 75, 79, 83, 119, 155, 191, 66, false};

std::string recordName(int n) {
    if (n == 2) return "NO COLON TABLE " + std::to_string(n);
    char code[16];
    std::snprintf(code, sizeof code, "S%c%02d0192", 'A' + n % 26, n);
    return std::string(code) + ": TEST WITHHOLDING TABLE NUMBER " + std::to_string(n);
}

// Number of brackets in force of record n (the last record of a full file
// uses them all).
int bracketsOf(const LayoutTable& L, int n) { return n == 26 ? L.brackets : 1 + n % L.brackets; }

void putRecord(std::vector<uint8_t>& b, const LayoutTable& L, int n) {
    const size_t at = L.spacing * static_cast<size_t>(n);
    if (b.size() < at + L.spacing + 1) b.resize(at + L.spacing + 1, 0);
    putText(b, at, recordName(n), 70);
    b[at + L.basis] = static_cast<uint8_t>(L.current ? '0' + n % 7 : (n % 2 ? 'N' : 'G'));
    if (L.current) {
        putInt32(b, at + L.basisPercent, 1000 * n);
        b[at + L.amountType] = static_cast<uint8_t>(n % 3 ? '0' : '1');
        putInt32(b, at + L.limit, 700000 + n);
    }
    putInt32(b, at + L.standardDeduction, 100000 + n);
    putInt32(b, at + L.exemption, 200000 + n);
    putInt32(b, at + L.credit, 300000 + n);
    const int inForce = bracketsOf(L, n);
    for (int k = 1; k <= L.brackets; ++k) {
        const bool used = k <= inForce;
        putInt32(b, at + L.notOver + 4 * (k - 1), !used ? 0 : k == inForce ? kNoUpperBound : 100000 * k);
        putInt32(b, at + L.baseAmount + 4 * (k - 1), used ? (k == 1 ? -594 : 1000 * k) : 0);
        putInt32(b, at + L.percent + 4 * (k - 1), used ? 15000 * k + n : 0);
    }
    std::string note;
    for (size_t i = 0; i < L.noteWidth; ++i) note.push_back(static_cast<char>('a' + (i + n) % 26));
    putText(b, at + L.note, note, L.noteWidth);
}

// A file as another program of the package may leave it: header, records 1
// to physicalRecords written in ascending order (tableCount may be smaller:
// a longer old file), then extraTail bytes of leftover data.
std::vector<uint8_t> buildFile(const LayoutTable& L, int tableCount, int physicalRecords, size_t extraTail = 0) {
    std::vector<uint8_t> b(L.spacing, 0xA5);  // unused bytes after the header hold junk
    putText(b, 0, L.marker, 9);
    putInt32(b, 9, -123456);
    putText(b, 13, "HDR ONE  ", L.textWidth);  // trailing blanks are carried
    putText(b, 13 + L.textWidth, "two", L.textWidth);
    b[13 + L.textWidth + 3] = 0;  // a NUL inside a header text is carried too
    const size_t f = L.ficaRate1;
    putInt32(b, f, 7650);
    putInt32(b, f + 4, 7651);
    putInt32(b, f + 8, 5550000);
    putInt32(b, f + 12, 42);
    putInt32(b, f + 16, 700000);
    putInt32(b, f + 20, -7);
    putInt16(b, L.tableCount, tableCount);
    const int32_t social[] = {6200, 6201, 5550001, 1450, 1451, 13020000};
    for (int i = 0; i < 6; ++i) putInt32(b, L.socialSecurityRate1 + 4 * i, social[i]);
    std::string note;
    for (size_t i = 0; i < L.headerNoteWidth; ++i) note.push_back(static_cast<char>(i % 3 ? 'x' : ' '));
    putText(b, L.headerNote, note, L.headerNoteWidth);
    for (int n = 1; n <= physicalRecords; ++n) putRecord(b, L, n);
    for (size_t i = 0; i < extraTail; ++i) b.push_back(static_cast<uint8_t>(i * 7));
    return b;
}

TaxFileStatus decode(const LayoutTable& L, std::span<const uint8_t> bytes, TaxTableSet& set) {
    return L.current ? decodeTaxFileV26(bytes, set) : decodeTaxFileV25(bytes, set);
}
std::vector<uint8_t> encode(const LayoutTable& L, const TaxTableSet& set, std::vector<uint8_t> old) {
    return L.current ? encodeTaxFileV26(set, std::move(old)) : encodeTaxFileV25(set, std::move(old));
}
TaxFileStatus readFor(const LayoutTable& L, Ui& p) {
    p.taxSet.version = L.current ? TaxFileVersion::V26 : TaxFileVersion::V25;
    return openCompanyTaxFile(p);
}
int writeFor(const LayoutTable& L, Ui& p) {
    p.taxSet.version = L.current ? TaxFileVersion::V26 : TaxFileVersion::V25;
    return writeCompanyTaxFile(p).error;
}

class TaxFileLayouts : public ::testing::TestWithParam<const LayoutTable*> {
protected:
    const LayoutTable& L = *GetParam();
};

INSTANTIATE_TEST_SUITE_P(Both, TaxFileLayouts, ::testing::Values(&kV26Table, &kV25Table),
                         [](const auto& info) { return std::string(info.param->current ? "V26" : "V25"); });

TEST_P(TaxFileLayouts, ReadsEveryFieldFromItsOffset) {
    const auto bytes = buildFile(L, 3, 3);
    TaxTableSet set;
    ASSERT_EQ(decode(L, bytes, set), TaxFileStatus::Read);

    EXPECT_EQ(set.version, L.current ? TaxFileVersion::V26 : TaxFileVersion::V25);
    EXPECT_EQ(set.headerNumber1, -123456);
    EXPECT_EQ(set.headerText1, padOrCut("HDR ONE", L.textWidth));
    EXPECT_EQ(set.headerText2, std::string("two", 3) + std::string(1, '\0') + std::string(L.textWidth - 4, ' '));
    EXPECT_EQ(set.ficaRate1, 7650);
    EXPECT_EQ(set.ficaRate2, 7651);
    EXPECT_EQ(set.ficaLimit, 5550000);
    EXPECT_EQ(set.headerNumber2, 42);
    EXPECT_EQ(set.ficaExtraLimit, 700000);
    EXPECT_EQ(set.headerNumber3, -7);
    EXPECT_EQ(set.tableCount, 3);
    EXPECT_EQ(set.socialSecurityRate1, 6200);
    EXPECT_EQ(set.socialSecurityRate2, 6201);
    EXPECT_EQ(set.socialSecurityLimit, 5550001);
    EXPECT_EQ(set.medicareRate1, 1450);
    EXPECT_EQ(set.medicareRate2, 1451);
    EXPECT_EQ(set.medicareLimit, 13020000);
    EXPECT_EQ(set.headerNote.size(), L.headerNoteWidth);
    EXPECT_EQ(set.headerNote.substr(0, 4), " xx ");

    const TaxTable& t3 = set.slots[3];
    EXPECT_EQ(t3.name, recordName(3));  // trimmed of its padding
    EXPECT_EQ(set.slots[2].name, "NO COLON TABLE 2");
    EXPECT_EQ(t3.wageBasis, L.current ? "3" : "N");
    EXPECT_EQ(t3.standardDeduction, 100003);
    EXPECT_EQ(t3.exemption, 200003);
    EXPECT_EQ(t3.credit, 300003);
    if (L.current) {
        EXPECT_EQ(t3.basisPercent, 3000);
        EXPECT_EQ(t3.amountType, "1");
        EXPECT_EQ(t3.limit, 700003);
    }
    const int inForce = bracketsOf(L, 3);
    EXPECT_EQ(bracketsInForce(t3), inForce);
    EXPECT_EQ(t3.brackets[1], (TaxBracket{100000, -594, 15003}));
    EXPECT_EQ(t3.brackets[inForce], (TaxBracket{kNoUpperBound, 1000 * inForce, 15000 * inForce + 3}));
    // Each note is read as it stands: its last byte is the next record's
    // first name character; the last record keeps its own.
    EXPECT_EQ(set.slots[1].note.size(), L.noteWidth);
    EXPECT_EQ(set.slots[1].note.back(), 'N');
    EXPECT_EQ(set.slots[2].note.back(), 'S');
    EXPECT_EQ(t3.note.back(), static_cast<char>('a' + (L.noteWidth - 1 + 3) % 26));
}

TEST_P(TaxFileLayouts, RoundTripIsByteIdenticalWithALongerOldTail) {
    // tableCount 3, but records 4 and 5 of an earlier, longer file and some
    // leftover bytes are still there.
    const auto bytes = buildFile(L, 3, 5, 37);
    TaxTableSet set;
    ASSERT_EQ(decode(L, bytes, set), TaxFileStatus::Read);
    EXPECT_EQ(encode(L, set, bytes), bytes);

    test::TempDir dir;
    test::writeFile(dir.file("PRTAX.DAT"), bytes);
    HeadlessPlatform platform;
    Ui p(platform);
    ASSERT_EQ(readFor(L, p), TaxFileStatus::Read);
    ASSERT_EQ(writeFor(L, p), 0);
    EXPECT_EQ(test::readFile(dir.file("PRTAX.DAT")), bytes);
}

TEST_P(TaxFileLayouts, RoundTripOfAFullFile) {
    const auto bytes = buildFile(L, 26, 26);
    ASSERT_EQ(bytes.size(), L.spacing * 27 + 1);
    TaxTableSet set;
    ASSERT_EQ(decode(L, bytes, set), TaxFileStatus::Read);
    EXPECT_EQ(bracketsInForce(set.slots[26]), L.brackets);
    EXPECT_EQ(set.slots[26].brackets[L.brackets].notOver, kNoUpperBound);
    EXPECT_EQ(encode(L, set, bytes), bytes);
    // Written from scratch, the same set gives the same file except for the
    // unused bytes after the header, which a new file holds as zeros.
    auto fresh = encode(L, set, {});
    ASSERT_EQ(fresh.size(), bytes.size());
    for (size_t i = 256; i < L.spacing; ++i) ASSERT_EQ(fresh[i], 0) << "byte " << i;
    std::fill(fresh.begin() + 256, fresh.begin() + static_cast<long>(L.spacing), 0xA5);
    EXPECT_EQ(fresh, bytes);
}

TEST_P(TaxFileLayouts, ShorterSetLeavesTheOldRecordsBehind) {
    const auto bytes = buildFile(L, 3, 3);
    TaxTableSet set;
    ASSERT_EQ(decode(L, bytes, set), TaxFileStatus::Read);
    set.tableCount = 2;
    set.slots[1].name = "SA010192: CHANGED";
    const auto written = encode(L, set, bytes);
    ASSERT_EQ(written.size(), bytes.size());
    EXPECT_EQ(taxbytes::getInt16(written, L.tableCount), 2);
    EXPECT_EQ(taxbytes::getText(written, L.spacing, 17), "SA010192: CHANGED");
    // Record 3 is untouched (its first name byte is the last note byte of
    // record 2, which holds the same character).
    EXPECT_TRUE(std::equal(written.begin() + static_cast<long>(3 * L.spacing), written.end(),
                           bytes.begin() + static_cast<long>(3 * L.spacing)));
}

TEST_P(TaxFileLayouts, WritesFieldsToTheirWidths) {
    TaxTableSet set;
    set.tableCount = 2;
    set.headerText1 = std::string(30, 'T');  // cut
    set.headerText2 = "ab";                  // padded
    set.headerNote = "note";
    set.slots[1].name = std::string(69, 'N') + "XYZ";  // cut to 70
    set.slots[1].wageBasis = "";                       // one blank byte
    set.slots[1].amountType = "";
    set.slots[1].note = "short";
    set.slots[2].name = "SB020192: SECOND";
    set.slots[2].wageBasis = "GN";  // one byte only
    set.slots[2].note = std::string(80, 'z');
    set.slots[3].name = "NOT WRITTEN";  // above tableCount

    const auto b = encode(L, set, {});
    ASSERT_EQ(b.size(), 3 * L.spacing + 1);
    EXPECT_EQ(taxbytes::getText(b, 0, 9), L.marker);
    EXPECT_EQ(taxbytes::getText(b, 13, L.textWidth), std::string(L.textWidth, 'T'));
    EXPECT_EQ(taxbytes::getText(b, 13 + L.textWidth, L.textWidth), padOrCut("ab", L.textWidth));
    EXPECT_EQ(taxbytes::getText(b, L.headerNote, L.headerNoteWidth), padOrCut("note", L.headerNoteWidth));
    const size_t r1 = L.spacing, r2 = 2 * L.spacing;
    EXPECT_EQ(taxbytes::getText(b, r1, 71), std::string(69, 'N') + "X ");
    if (L.current) {
        EXPECT_EQ(b[r1 + L.amountType], ' ');
    }
    // Record 1's note: "short" padded, its last byte already record 2's name.
    EXPECT_EQ(taxbytes::getText(b, r1 + L.note, L.noteWidth), "short" + std::string(L.noteWidth - 6, ' ') + "S");
    EXPECT_EQ(b[r2 + L.basis], 'G');
    EXPECT_EQ(taxbytes::getText(b, r2 + L.note, L.noteWidth), std::string(L.noteWidth, 'z'));
    for (size_t i = 256; i < L.spacing; ++i) ASSERT_EQ(b[i], 0) << "byte " << i;

    // An empty set is the header alone.
    EXPECT_EQ(encode(L, TaxTableSet{}, {}).size(), 256u);
}

TEST_P(TaxFileLayouts, BlankSocialSecurityFieldsReadAsZero) {
    const struct {
        const char* raw;
        int32_t value;
    } cases[] = {
        {"    ", 0}, {"\t \t ", 0}, {"\0\0\0\0", 0}, {" 1  ", 0x20203120}, {"\t\t\t1", 0x31090909},
    };
    for (const auto& c : cases) {
        auto bytes = buildFile(L, 0, 0);
        for (int field = 0; field < 6; ++field)
            for (int i = 0; i < 4; ++i) bytes[L.socialSecurityRate1 + 4 * field + i] = static_cast<uint8_t>(c.raw[i]);
        // The FICA fields have no such rule: four blanks are a number there.
        for (int i = 0; i < 4; ++i) bytes[L.ficaRate1 + i] = ' ';
        TaxTableSet set;
        set.medicareLimit = 99;
        ASSERT_EQ(decode(L, bytes, set), TaxFileStatus::Read);
        const int32_t got[] = {set.socialSecurityRate1, set.socialSecurityRate2, set.socialSecurityLimit,
                               set.medicareRate1,       set.medicareRate2,       set.medicareLimit};
        for (int32_t v : got) EXPECT_EQ(v, c.value) << "raw '" << c.raw << "'";
        EXPECT_EQ(set.ficaRate1, 0x20202020);
    }
}

TEST_P(TaxFileLayouts, SlotsAboveTableCountAreCleared) {
    TaxTableSet set;
    for (int n = 1; n <= kSlotCount; ++n) {
        TaxTable& t = set.slots[n];
        t.name = "OLD";
        t.wageBasis = "4";
        t.basisPercent = 5;
        t.amountType = "1";
        t.limit = 6;
        t.standardDeduction = t.exemption = t.credit = 7;
        for (int k = 1; k <= kMaxBrackets; ++k) t.brackets[k] = {1, 2, 3};
        t.note = "old note";
    }
    ASSERT_EQ(decode(L, buildFile(L, 2, 2), set), TaxFileStatus::Read);
    EXPECT_EQ(set.slots[2].name, recordName(2));
    for (int n = 3; n <= kSlotCount; ++n) {
        const TaxTable& t = set.slots[n];
        EXPECT_EQ(t.name, "") << n;
        EXPECT_EQ(t.wageBasis, "") << n;
        EXPECT_EQ(t.standardDeduction + t.exemption + t.credit, 0) << n;
        EXPECT_EQ(t.note, "old note") << n;
        for (int k = 1; k <= L.brackets; ++k) ASSERT_EQ(t.brackets[k], TaxBracket{}) << n << "/" << k;
        if (L.current) {
            EXPECT_EQ(t.basisPercent, 0);
            EXPECT_EQ(t.amountType, "0");
            EXPECT_EQ(t.limit, 0);
        } else {
            // The legacy layout leaves what it does not hold.
            EXPECT_EQ(t.basisPercent, 5);
            EXPECT_EQ(t.amountType, "1");
            EXPECT_EQ(t.limit, 6);
            EXPECT_EQ(t.brackets[10], (TaxBracket{1, 2, 3}));
        }
    }
    if (!L.current) {
        // Read slots keep the fields the legacy layout does not hold, too.
        EXPECT_EQ(set.slots[1].basisPercent, 5);
        EXPECT_EQ(set.slots[1].brackets[kMaxBrackets], (TaxBracket{1, 2, 3}));
    }
}

TEST_P(TaxFileLayouts, TableCountIsClampedWhenWritten) {
    TaxTableSet set;
    set.tableCount = 40;
    set.slots[26].name = "SZ260192: LAST";
    auto b = encode(L, set, {});
    EXPECT_EQ(taxbytes::getInt16(b, L.tableCount), 26);
    EXPECT_EQ(b.size(), 27 * L.spacing + 1);
    set.tableCount = -3;
    b = encode(L, set, {});
    EXPECT_EQ(taxbytes::getInt16(b, L.tableCount), 0);
    EXPECT_EQ(b.size(), 256u);
}

// Failures of the reader, driven through the Program-level reader with the
// notice closed by Esc.
TEST_P(TaxFileLayouts, ReaderFailures) {
    const std::string otherMarker = L.current ? "PRTAX.V25" : "PRTAX.V26";
    auto withMarker = [&](std::string marker) {
        auto b = buildFile(L, 2, 2);
        putText(b, 0, marker, 9);
        return b;
    };
    auto withCount = [&](int count) {
        auto b = buildFile(L, 26, 26);
        putInt16(b, L.tableCount, count);
        return b;
    };
    auto cut = [&](std::vector<uint8_t> b, size_t size) {
        b.resize(size);
        return b;
    };
    std::string lower = L.marker;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto two = buildFile(L, 2, 2);

    const struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        TaxFileStatus status;
    } cases[] = {
        {"empty", {}, TaxFileStatus::NotFound},
        {"8 bytes", cut(two, 8), TaxFileStatus::NotFound},
        {"the 9 marker bytes", cut(two, 9), TaxFileStatus::Corrupted},
        {"wrong marker", withMarker("PRTAX.V27"), TaxFileStatus::Corrupted},
        {"other layout's marker", withMarker(otherMarker), TaxFileStatus::Corrupted},
        {"lower-case marker", withMarker(lower), TaxFileStatus::Corrupted},
        {"truncated header", cut(two, 255), TaxFileStatus::Corrupted},
        {"truncated record", cut(two, two.size() - 1), TaxFileStatus::Corrupted},
        {"tableCount -1", withCount(-1), TaxFileStatus::Corrupted},
        {"tableCount 0", withCount(0), TaxFileStatus::Read},
        {"tableCount 26", withCount(26), TaxFileStatus::Read},
        {"tableCount 27", withCount(27), TaxFileStatus::Corrupted},
        {"tableCount 32767", withCount(32767), TaxFileStatus::Corrupted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        test::writeFile(dir.file("PRTAX.DAT"), c.bytes);
        HeadlessPlatform platform;
        Ui p(platform);
        p.taxSet.version = L.current ? TaxFileVersion::V26 : TaxFileVersion::V25;
        p.taxSet.headerNumber1 = 777;
        p.taxSet.slots[1].name = "KEPT";
        const TaxTableSet before = p.taxSet;
        const std::string message = c.status == TaxFileStatus::NotFound ? "Payroll tax table file not found."
                                                                        : "Payroll tax table file corrupted.";
        bool shown = false;
        if (c.status != TaxFileStatus::Read) {
            platform.key(keys::kEsc, [&](const TextScreen& screen) {
                shown = true;
                EXPECT_NE(test::rowText(screen, 12).find(message), std::string::npos) << test::rowText(screen, 12);
                EXPECT_EQ(test::rowText(screen, 13, 11, 69), std::string(59, ' '));
            });
        }
        EXPECT_EQ(readFor(L, p), c.status);
        EXPECT_EQ(shown, c.status != TaxFileStatus::Read);
        EXPECT_EQ(platform.pendingKeys(), 0u);
        if (c.status != TaxFileStatus::Read) {
            EXPECT_EQ(p.taxSet, before);
        } else {
            EXPECT_EQ(p.taxSet.headerNumber1, -123456);
        }
        EXPECT_EQ(test::readFile(dir.file("PRTAX.DAT")), c.bytes);  // the reader changes nothing
        EXPECT_FALSE(p.openFiles[1]);
    }
}

TEST_P(TaxFileLayouts, MissingFileIsNotFoundAndNotCreated) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.file("co1"));
    HeadlessPlatform platform;
    Ui p(platform);
    p.settings.dataPath = "CO1\\";
    platform.key(keys::kEsc, [](const TextScreen& screen) {
        EXPECT_NE(test::rowText(screen, 12).find("Payroll tax table file not found."), std::string::npos);
    });
    EXPECT_EQ(readFor(L, p), TaxFileStatus::NotFound);
    EXPECT_FALSE(test::pathExists(dir.file("co1/PRTAX.DAT")));
}

TEST_P(TaxFileLayouts, ReadsAndWritesThroughTheDataPath) {
    // The data directory and the file exist in lower case on the host.
    test::TempDir dir;
    std::filesystem::create_directories(dir.file("data/co1"));
    const auto bytes = buildFile(L, 4, 4);
    test::writeFile(dir.file("data/co1/prtax.dat"), bytes);
    HeadlessPlatform platform;
    platform.files().mapDrive('C', dir.file("data"));
    Ui p(platform);
    p.settings.dataPath = "C:\\CO1\\";
    ASSERT_EQ(readFor(L, p), TaxFileStatus::Read);
    p.taxSet.slots[4].name = "SD040192: CHANGED";
    ASSERT_EQ(writeFor(L, p), 0);
    const auto written = test::readFile(dir.file("data/co1/prtax.dat"));
    EXPECT_EQ(written, encode(L, p.taxSet, bytes));
    EXPECT_EQ(taxbytes::getText(written, 4 * L.spacing, 17), "SD040192: CHANGED");
    EXPECT_FALSE(test::pathExists(dir.file("data/co1/PRTAX.DAT")));  // replaced, not doubled
}

TEST_P(TaxFileLayouts, WriterCreatesAMissingFile) {
    test::TempDir dir;
    HeadlessPlatform platform;
    Ui p(platform);
    p.taxSet.tableCount = 1;
    p.taxSet.slots[1].name = "FD010192: FEDERAL";
    ASSERT_EQ(writeFor(L, p), 0);
    EXPECT_EQ(test::readFile(dir.file("PRTAX.DAT")), encode(L, p.taxSet, {}));
}

// Every low-level step of the write is made to fail in turn; each time the
// old file must be there, whole, with nothing left beside it.
TEST_P(TaxFileLayouts, AFailedWriteLeavesTheOriginalIntact) {
    test::TempDir dir;
    const auto original = buildFile(L, 3, 5, 11);
    test::writeFile(dir.file("PRTAX.DAT"), original);
    ::chmod(dir.file("PRTAX.DAT").c_str(), 0640);
    HeadlessPlatform platform;
    Ui p(platform);
    ASSERT_EQ(readFor(L, p), TaxFileStatus::Read);
    for (int n = 1; n <= kSlotCount; ++n) p.taxSet.slots[n].name = "SX" + std::to_string(n) + ": REWRITTEN";
    p.taxSet.tableCount = 26;
    const auto expected = encode(L, p.taxSet, original);

    int failures = 0;
    for (int step = 1; step < 50; ++step) {
        SCOPED_TRACE("failing step " + std::to_string(step));
        platform.files().failOperation(step, dos::kDiskFull);
        const int status = writeFor(L, p);
        platform.files().failOperation(0, 0);
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            names.push_back(entry.path().filename());
        EXPECT_EQ(names, std::vector<std::string>{"PRTAX.DAT"});
        if (status == 0) {
            EXPECT_EQ(test::readFile(dir.file("PRTAX.DAT")), expected);
            break;
        }
        ++failures;
        EXPECT_EQ(status, dos::kDiskFull);
        ASSERT_EQ(test::readFile(dir.file("PRTAX.DAT")), original);
    }
    // Open and read of the old file, creation, data, flush, rename.
    EXPECT_EQ(failures, 6);
    struct stat st;
    ASSERT_EQ(::stat(dir.file("PRTAX.DAT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_P(TaxFileLayouts, WriteRefusedOnAReadOnlyFile) {
    test::TempDir dir;
    test::WithoutRootRights unprivileged(dir);
    if (!unprivileged.active()) GTEST_SKIP() << "root cannot give up its rights here";
    const auto original = buildFile(L, 1, 1);
    test::writeFile(dir.file("PRTAX.DAT"), original);
    ::chmod(dir.file("PRTAX.DAT").c_str(), 0444);
    HeadlessPlatform platform;
    Ui p(platform);
    ASSERT_EQ(readFor(L, p), TaxFileStatus::Read);  // a read-only file can be read
    p.taxSet.slots[1].name = "CHANGED";
    EXPECT_EQ(writeFor(L, p), dos::kPathFileAccess);
    EXPECT_EQ(test::readFile(dir.file("PRTAX.DAT")), original);
}

}  // namespace
}  // namespace qlp
