// Exports: every text through the code page conversion (the release texts
// too; CSV shows control bytes as the PC's symbols), and the catalogue
// format, which --catalogue reads back to the same catalogue.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "commands/authoring_fixtures.h"
#include "commands/table_commands.h"
#include "commands/table_export.h"
#include "commands/table_file.h"
#include "commands/table_fixtures.h"
#include "platform/dos_files.h"
#include "taxdata/catalogue_file.h"
#include "test_support.h"

namespace qlp {
namespace {

using test::CommandRun;
using test::TempDir;

CommandRun runWith(const std::vector<std::string>& arguments, CatalogueSource catalogue) {
    std::ostringstream out, err;
    const int status = runTableCommand(arguments, out, err, catalogue);
    return {status, out.str(), err.str()};
}

bool holdsControlBytes(const std::string& text) {
    for (const char c : text)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7F) return true;
    return false;
}

TEST(ExportFormats, ReleaseTextsWithHighBytesGoThroughTheCodePage) {
    std::string text = test::builtInDataText();
    text.replace(text.find("\"June, 1992\""), 12, "\"Juin \x82t\xe9 1992\"");
    const CatalogueFile catalogue(text);
    for (const char* format : {"json", "csv"}) {
        const CommandRun r = runWith({"--export-builtin", "--format", format}, catalogue.source());
        EXPECT_EQ(r.status, 0) << r.err;
        if (std::string(format) == "json") {
            EXPECT_EQ(nlohmann::json::parse(r.out).at("releaseDate"), "Juin \u00e9t\u0398 1992");
        }
    }
}

TEST(ExportFormats, CsvShowsControlBytesAsSymbols) {
    TempDir dir;
    TaxTableSet set = test::cleanSet(TaxFileVersion::V26, {});
    set.slots[1].name = "FD010392: \x1b]0;OWNED\x07 TITLE";
    test::writeFile(dir.file("PRTAX.DAT"), test::fileOf(set));
    const CommandRun csv = test::runCommand({"--export", dir.file("PRTAX.DAT"), "--format", "csv"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_FALSE(holdsControlBytes(csv.out));
    EXPECT_NE(csv.out.find("FD010392: \u2190]0;OWNED\u2022 TITLE"), std::string::npos) << csv.out;
    // JSON escapes them (and keeps them exactly, for --import).
    const CommandRun json = test::runCommand({"--export", dir.file("PRTAX.DAT")});
    EXPECT_FALSE(holdsControlBytes(json.out));
    EXPECT_NE(json.out.find("FD010392: \\u001b]0;OWNED\\u0007 TITLE"), std::string::npos);
}

void expectSameCatalogue(CatalogueSource a, CatalogueSource b) {
    ASSERT_EQ(a.data->size(), b.data->size());
    for (size_t i = 0; i < a.data->size(); ++i) {
        ASSERT_EQ(a.data->isText(i), b.data->isText(i)) << "item " << i;
        if (a.data->isText(i)) {
            ASSERT_EQ(a.data->text(i), b.data->text(i)) << "item " << i;
        } else {
            ASSERT_EQ(a.data->number(i), b.data->number(i)) << "item " << i;
        }
    }
    // The tables, both list orders and the report layout, as the program uses them.
    TaxState sa, sb;
    useCatalogue(sa, a);
    useCatalogue(sb, b);
    EXPECT_EQ(a.index->stateTables.size(), 254u);
    for (size_t i = 0; i < a.index->stateTables.size(); ++i) {
        TaxTable ta, tb;
        readBuiltInTable(sa, a.index->stateTables[i], ta);
        readBuiltInTable(sb, b.index->stateTables[i], tb);
        EXPECT_EQ(ta, tb);
    }
    for (const TaxFileVersion version : {TaxFileVersion::V26, TaxFileVersion::V25}) {
        sa.taxSet.version = sb.taxSet.version = version;
        fillCatalogueList(sa);
        fillCatalogueList(sb);
        EXPECT_EQ(sa.catalogue.list, sb.catalogue.list);
    }
    EXPECT_EQ(runWith({"--print-tables"}, a).out, runWith({"--print-tables"}, b).out);
}

TEST(ExportFormats, TheCatalogueFormatReadsBackToTheSameCatalogue) {
    const CommandRun r = test::runCommand({"--export-builtin", "--format", "catalogue"});
    ASSERT_EQ(r.status, 0) << r.err;
    const CatalogueFile exported(r.out);
    expectSameCatalogue(builtInCatalogue(), exported.source());

    // A user's catalogue, read with --catalogue, gives itself back.
    const CatalogueFile user(test::userCatalogueText());
    const CatalogueFile again(runWith({"--export-builtin", "--format", "catalogue"}, user.source()).out);
    expectSameCatalogue(user.source(), again.source());

    const CommandRun wrong = test::runCommand({"--export", "PRTAX.DAT", "--format", "catalogue"});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.err.substr(0, wrong.err.find('\n')), "qlptax: --format catalogue goes with --export-builtin");
}

TEST(ExportFormats, AnOutputWrittenAsItIsMadeIsAllOrNothing) {
    TempDir dir;
    test::writeFile(dir.file("out.json"), std::string("the old export\n"));
    const auto produce = [](std::ostream& out) {
        for (int i = 0; i < 20000; ++i) out << "a line of an export, " << i << "\n";  // about 500 KB
    };
    // A replacement that fails (here before its first piece) leaves the old
    // file and no other.
    DosFileSystem failing;
    failing.failOperation(3, 61);
    std::string reason;
    EXPECT_FALSE(writeExportStream(failing, dir.file("out.json"), produce, reason));
    EXPECT_EQ(reason, "cannot write it: disk full");
    EXPECT_EQ(test::readFile(dir.file("out.json")), test::bytesOf("the old export\n"));
    EXPECT_EQ(test::entriesOf(dir.path()), std::vector<std::string>{"out.json"});

    DosFileSystem files;
    ASSERT_TRUE(writeExportStream(files, dir.file("out.json"), produce, reason)) << reason;
    std::ostringstream whole;
    produce(whole);
    EXPECT_EQ(test::readFile(dir.file("out.json")), test::bytesOf(whole.str()));
}

}  // namespace
}  // namespace qlp
