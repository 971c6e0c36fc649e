// The built-in data as compiled into the program is data/builtin.dat as the
// run-time parser and index builder read it; the build step refuses data
// they refuse, naming the line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "taxdata/builtin_data.h"
#include "taxdata/catalogue.h"
#include "taxdata/catalogue_index.h"
#include "test_support.h"

extern char** environ;

namespace qlp {
namespace {

std::string dataFileText() {
    const std::vector<uint8_t> bytes = test::readFile(QLPTAX_SOURCE_DIR "/data/builtin.dat");
    return std::string(bytes.begin(), bytes.end());
}

template <typename A, typename B>
void expectSameKeys(const A& compiled, const B& parsed, const char* what) {
    ASSERT_EQ(compiled.size(), parsed.size()) << what;
    for (size_t i = 0; i < compiled.size(); ++i) {
        EXPECT_EQ(compiled[i].key(), parsed[i].key()) << what << " " << i;
        EXPECT_EQ(compiled[i].table, parsed[i].table) << what << " " << i;
    }
}

TEST(CompiledData, IsTheDataFileItemForItemWithItsIndex) {
    const BuiltInData parsed = BuiltInData::parse(dataFileText());
    const BuiltInData& compiled = BuiltInData::instance();
    ASSERT_EQ(compiled.size(), parsed.size());
    for (size_t i = 0; i < parsed.size(); ++i) {
        ASSERT_EQ(compiled.isText(i), parsed.isText(i)) << "item " << i;
        ASSERT_EQ(compiled.text(i), parsed.text(i)) << "item " << i;
        ASSERT_EQ(compiled.number(i), parsed.number(i)) << "item " << i;
    }

    const CatalogueIndexBuilder builder(parsed);
    const CatalogueIndex& want = builder.index();
    const CatalogueIndex& have = catalogueIndex();
    EXPECT_EQ(have.ficaBlock, want.ficaBlock);
    EXPECT_EQ(have.federalTables[0], want.federalTables[0]);
    EXPECT_EQ(have.federalTables[1], want.federalTables[1]);
    EXPECT_EQ(have.emptyTable, want.emptyTable);
    EXPECT_EQ(have.firstStateTable, want.firstStateTable);
    EXPECT_EQ(have.endOfTables, want.endOfTables);
    for (size_t s = 0; s < kSectionCount; ++s) EXPECT_EQ(have.sections[s], want.sections[s]) << kSectionLabels[s];
    EXPECT_TRUE(
        std::equal(have.stateTables.begin(), have.stateTables.end(), want.stateTables.begin(), want.stateTables.end()));
    EXPECT_TRUE(std::equal(have.listV26.begin(), have.listV26.end(), want.listV26.begin(), want.listV26.end()));
    EXPECT_TRUE(std::equal(have.listV25.begin(), have.listV25.end(), want.listV25.begin(), want.listV25.end()));
    EXPECT_TRUE(
        std::equal(have.entriesV26.begin(), have.entriesV26.end(), want.entriesV26.begin(), want.entriesV26.end()));
    EXPECT_TRUE(
        std::equal(have.entriesV25.begin(), have.entriesV25.end(), want.entriesV25.begin(), want.entriesV25.end()));
    expectSameKeys(have.tableByCode, want.tableByCode, "tableByCode");
    expectSameKeys(have.lookupV26, want.lookupV26, "lookupV26");
    expectSameKeys(have.lookupV25, want.lookupV25, "lookupV25");
    expectSameKeys(have.lookupGeneral, want.lookupGeneral, "lookupGeneral");
    // Every listed entry is its table's name as the list shows it.
    for (size_t i = 0; i < have.listV25.size(); ++i)
        EXPECT_EQ(have.entriesV25[i], catalogueEntryOf(compiled.text(have.listV25[i])));
}

// The smallest data the catalogue takes, one line an item group, and the
// same with one defect each, at a known line.
const char* const kGoodLines[] = {
    "\"92.06.00\" \"June, 1992\"",                                                              // 1
    "1 2 3 4 5 6 7 8 9 10",                                                                     // 2
    "\"FD010392: FEDERAL\" \"G\" 0 \"0\" 0 0 0 0 99999999 0 0",                                 // 3
    "\"FD020392: FEDERAL\" \"G\" 0 \"0\" 0 0 0 0 99999999 0 0",                                 // 4
    "\"\" \"\" 0 \"0\" 0 0 0 0 99999999 0 0",                                                   // 5
    "\"WI010681: WISCONSIN\" \"N\" 0 \"0\" 0 0 0 0",                                            // 6
    "100 0 0 99999999 5 400000",                                                                // 7
    "\"END:\"",                                                                                 // 8
    "\"LOOKUP V26:\" 0 \"LOOKUP V25:\" 0",                                                      // 9
    "\"LOOKUP GENERAL:\" 2 \"WI01\" \"WI010681\" \"FD01\" \"FD010392\"",                        // 10
    "\"CATALOGUE LIST V26:\" 1 \"WI010681\"",                                                   // 11
    "\"CATALOGUE LIST V25:\" 1 \"WI010681\"",                                                   // 12
    "\"TAX TABLE REPORT:\" 8 1 0 0 \"TITLE\"",                                                  // 13
    "\"PRINT TAX TABLES\" 1 1 6 4 \"SELECT ITEMS\" 1 1 \"C\" \"All\" 6 23 1 1 1 \"\" \" \" 0",  // 14
    "\"DESTINATIONS ONE PRINTER:\"",                                                            // 15
    "\"S\" \"Filename\" 1 0 18 13 13 \"\" \"\" 0 \"C\" \"File:\" 1 0 1 1 1 \"\" \" \" 0",       // 16
    "\"C\" \"Screen\" 0 0 1 1 1 \"\" \" \" 0 \"C\" \"Printer 1\" 0 0 1 1 1 \"\" \" \" 0",       // 17
    "\"DESTINATIONS TWO PRINTERS:\" \"S\" \"Filename\" 1 0 18 13 13 \"\" \"\" 0",               // 18
    "\"C\" \"File:\" 1 0 1 1 1 \"\" \" \" 0 \"C\" \"Screen\" 1 0 1 1 1 \"\" \" \" 0",           // 19
    "\"C\" \"Printer 2\" 0 0 1 1 1 \"\" \" \" 0 \"C\" \"Printer 1\" 0 0 1 1 1 \"\" \" \" 0",    // 20
    "\"KEYWORDS:\" 1 \"All\"",                                                                  // 21
};

std::string dataWith(int line, const std::string& replacement) {
    std::string text;
    for (int n = 1; n <= static_cast<int>(std::size(kGoodLines)); ++n)
        text += (n == line ? replacement : kGoodLines[n - 1]) + std::string("\n");
    return text;
}

TEST(CompiledData, TheIndexBuilderNamesTheLineOfAMisplacedItem) {
    const BuiltInData good = BuiltInData::parse(dataWith(0, ""));
    const CatalogueIndexBuilder index(good);
    EXPECT_EQ(CatalogueIndex::lookUp(index.index().lookupGeneral, "WI01"), index.index().stateTables[0]);
    ASSERT_EQ(index.index().entriesV26.size(), 1u);
    EXPECT_EQ(index.index().entriesV26[0], "WI010681: WISCONSIN");

    struct Case {
        int line;
        const char* replacement;
        const char* reported;  // what the complaint says
    };
    const Case cases[] = {
        {2, "1 2 3 4 5 6 7 8 9 \"ten\"", "line 2: a text where a number belongs"},
        // No last bracket: the table runs into "END:".
        {7, "100 0 0 99999998 5 400000", "line 8: a text where a number belongs (in the table of line 6)"},
        {10, "\"LOOKUP GENERAL:\" 1 \"WI01\" \"WI990681\"", "line 10: LOOKUP GENERAL: names no table WI990681"},
        {11, "\"CATALOGUE LIST V26:\" 1 \"XX010681\"", "line 11: CATALOGUE LIST V26: names no table XX010681"},
        {12, "\"CATALOGUE LIST V25:\" 1 7", "line 12: a number where a text belongs"},
        {3, "\"FD030392: FEDERAL\" \"G\" 0 \"0\" 0 0 0 0 99999999 0 0",
         "line 3: the federal tables and the empty table"},
        // The sections the report and its options screen read.
        {13, "\"TAX TABLE REPORT:\" 8 -1 0 0", "line 13: the count of header lines must be 0 to 99"},
        {13, "\"TAX TABLE REPORT:\" 8 1 0 0 5", "line 13: a number where a text belongs"},
        {14, "\"PRINT TAX TABLES\" 7", "line 14: the options form's group count must be 0 to 6"},
        {14, "\"PRINT TAX TABLES\" 1 1 6 4 \"SELECT ITEMS\" 1 1 \"X\" \"All\" 6 23 1 1 1 \"\" \" \" 0",
         "line 14: a form field's kind must be \"C\" or \"S\""},
        {17, "\"C\" \"Screen\" 0 0 1 0 1 \"\" \" \" 0 \"C\" \"Printer 1\" 0 0 1 1 1 \"\" \" \" 0",
         "line 17: a form field's width must be 1 to 78"},
        {20, "\"C\" \"Printer 2\" 0 0 1 1 1 \"\" \" \" 0", "line 21: a form field's kind"},
        {21, "\"KEYWORDS:\" 2 \"All\"", "line 21: the data ends too soon"},
        {21, "", "no section KEYWORDS:"},
    };
    for (const Case& c : cases) {
        const BuiltInData data = BuiltInData::parse(dataWith(c.line, c.replacement));
        try {
            CatalogueIndexBuilder refused(data);
            ADD_FAILURE() << "accepted: " << c.replacement;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.reported), std::string::npos) << c.replacement << ": " << e.what();
        }
    }
    // Missing sections have no line; they are named.
    const BuiltInData noLists = BuiltInData::parse(dataWith(12, ""));
    EXPECT_THROW(CatalogueIndexBuilder{noLists}, std::runtime_error);
}

int runTool(const std::string& input, const std::string& output, std::string& errors, const std::string& errorFile) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string tool = QLPTAX_COMPILE_DATA_TOOL;
    std::vector<char*> argv = {tool.data(), const_cast<char*>(input.c_str()), const_cast<char*>(output.c_str()),
                               nullptr};
    pid_t pid = -1;
    int status = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }
    posix_spawn_file_actions_destroy(&actions);
    const std::vector<uint8_t> bytes = test::readFile(errorFile);
    errors.assign(bytes.begin(), bytes.end());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CompiledData, TheBuildStepRefusesMalformedDataWithItsLine) {
    test::TempDir dir;
    const std::string input = dir.file("builtin.dat");
    const std::string output = dir.file("tables.cpp");
    std::string errors;
    const std::pair<int, std::string> bad[] = {
        {7, "100 0 0 99999999 5 \"open"},               // the parser
        {10, "\"LOOKUP GENERAL:\" 1 \"WI01\" \"WI\""},  // the index
        {7, "100 0 0 99999999 5 4000000000"},           // too large for any reader
    };
    for (const auto& [line, replacement] : bad) {
        test::writeFile(input, dataWith(line, replacement));
        EXPECT_EQ(runTool(input, output, errors, dir.file("errors")), 1) << replacement;
        EXPECT_NE(errors.find("line " + std::to_string(line)), std::string::npos) << errors;
        EXPECT_FALSE(test::pathExists(output)) << "a table file was left for the build";
    }
    test::writeFile(input, dataWith(0, ""));
    EXPECT_EQ(runTool(input, output, errors, dir.file("errors")), 0) << errors;
    const std::vector<uint8_t> generated = test::readFile(output);
    EXPECT_NE(std::string(generated.begin(), generated.end()).find("WI010681: WISCONSIN"), std::string::npos);
}

}  // namespace
}  // namespace qlp
