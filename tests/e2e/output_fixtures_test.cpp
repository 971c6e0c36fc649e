// Every output of the table commands, made by the real binary, against the
// outputs an earlier build made of the same inputs (tests/fixtures/outputs):
// the built-in catalogue's outputs byte for byte from the files kept there,
// those of a catalogue three times the built-in one by their SHA-256 digest
// (MANIFEST). With QLPTAX_WRITE_OUTPUT_FIXTURES=DIR the test writes the
// files and the manifest into DIR instead.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../bench/large_catalogue.h"
#include "commands/table_fixtures.h"
#include "test_support.h"

namespace qlp {
namespace {

struct OutputCase {
    const char* name;       // the fixture's file name
    const char* arguments;  // in the temporary directory below
    bool kept;              // the whole output kept as a file, or only its digest
};

// The inputs: PRTAX.DAT and OLD.DAT (both layouts), CHANGED.DAT (PRTAX.DAT
// with another FICA rate), USER.DAT (a user's changed catalogue), X1.DAT
// (data/builtin.dat), X3.DAT (its state tables three times), U2025.DAT and
// U2026.DAT (the tax updates of those years).
const OutputCase kCases[] = {
    {"show-current.txt", "--show PRTAX.DAT", true},
    {"show-legacy.txt", "--show OLD.DAT", true},
    {"export-current.json", "--export PRTAX.DAT", true},
    {"export-current.csv", "--export PRTAX.DAT --format csv", true},
    {"export-legacy.json", "--export OLD.DAT --format json", true},
    {"export-legacy.csv", "--export OLD.DAT --format csv", true},
    {"diff-tax-files.txt", "--diff PRTAX.DAT CHANGED.DAT", true},
    {"builtin.json", "--export-builtin", true},
    {"builtin.csv", "--export-builtin --format csv", true},
    {"builtin-catalogue.dat", "--export-builtin --format catalogue", true},
    {"print-tables.txt", "--print-tables", true},
    {"print-tables-v25.txt", "--print-tables --company-version V25 --range AL:CA", true},
    {"diff-catalogues.txt", "--diff X1.DAT USER.DAT", true},
    {"check-catalogue.txt", "--check USER.DAT", true},
    {"x3.json", "--catalogue X3.DAT --export-builtin --format json", false},
    {"x3.csv", "--catalogue X3.DAT --export-builtin --format csv", false},
    {"x3-catalogue.dat", "--catalogue X3.DAT --export-builtin --format catalogue", false},
    {"x3-output.json", "--catalogue X3.DAT --export-builtin --output OUT.JSON && cat OUT.JSON", false},
    {"x3-print-tables.txt", "--catalogue X3.DAT --print-tables", false},
    {"x3-print-tables-file.txt", "--catalogue X3.DAT --print-tables --output OUT.TXT && cat OUT.TXT", false},
    {"x3-show.txt", "--catalogue X3.DAT --show PRTAX.DAT", false},
    {"x3-diff.txt", "--diff X1.DAT X3.DAT", false},
    {"x3-check.txt", "--check X3.DAT", false},
    {"diff-builtin-2026.txt", "--diff X1.DAT U2026.DAT", false},
    {"diff-2025-2026.txt", "--diff U2025.DAT U2026.DAT", false},
};

std::string textOf(const std::string& path) {
    const std::vector<uint8_t> bytes = test::readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// The status and output of one case (standard output only; "a && cat b"
// gives the status of the command, and the file it wrote).
std::pair<int, std::string> run(const OutputCase& c) {
    const std::string line = std::string("'") + QLPTAX_BINARY + "' " + c.arguments;
    const std::string shell = "(" + line + ") >stdout.txt 2>/dev/null </dev/null";
    const int status = std::system(shell.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, textOf("stdout.txt")};
}

std::string digestOf(const std::string& text) {
    test::writeFile("digest-input", text);
    if (std::system("sha256sum digest-input >digest.txt") != 0) return "";
    return textOf("digest.txt").substr(0, 64);
}

void writeInputs() {
    test::writeFile("PRTAX.DAT", test::currentLayoutFile());
    test::writeFile("OLD.DAT", test::legacyLayoutFile());
    std::vector<uint8_t> changed = test::currentLayoutFile();
    changed[test::kCurrentFicaRate1] ^= 0x01;
    test::writeFile("CHANGED.DAT", changed);
    const std::string builtIn = test::builtInDataText();
    test::writeFile("X1.DAT", builtIn);
    test::writeFile("USER.DAT", test::userCatalogueText());
    test::writeFile("X3.DAT", bench::largeCatalogue(builtIn, 3));
    test::writeFile("U2025.DAT", test::updateText(2025));
    test::writeFile("U2026.DAT", test::updateText(2026));
}

TEST(OutputFixtures, EveryOutputIsTheSameAsTheEarlierBuildsOnTheSameInputs) {
    const std::string fixtures = QLPTAX_SOURCE_DIR "/tests/fixtures/outputs";
    const char* writeTo = std::getenv("QLPTAX_WRITE_OUTPUT_FIXTURES");
    std::map<std::string, std::pair<int, std::string>> manifest;  // name -> status, digest
    if (writeTo == nullptr) {
        std::istringstream lines(textOf(fixtures + "/MANIFEST"));
        std::string name, digest;
        int status = 0;
        while (lines >> name >> status >> digest) manifest[name] = {status, digest};
        ASSERT_EQ(manifest.size(), std::size(kCases)) << "tests/fixtures/outputs/MANIFEST";
    }
    test::TempDir dir;
    writeInputs();
    std::ostringstream written;
    for (const OutputCase& c : kCases) {
        SCOPED_TRACE(c.arguments);
        const auto [status, out] = run(c);
        const std::string digest = digestOf(out);
        ASSERT_EQ(digest.size(), 64u) << "sha256sum";
        if (writeTo != nullptr) {
            written << c.name << ' ' << status << ' ' << digest << '\n';
            if (c.kept) test::writeFile(std::string(writeTo) + "/" + c.name, out);
            continue;
        }
        EXPECT_EQ(status, manifest[c.name].first) << c.name;
        if (c.kept) {
            EXPECT_EQ(out, textOf(fixtures + "/" + c.name)) << c.name;
        }
        EXPECT_EQ(digest, manifest[c.name].second) << c.name << " (" << out.size() << " bytes)";
    }
    if (writeTo != nullptr) test::writeFile(std::string(writeTo) + "/MANIFEST", written.str());
}

}  // namespace
}  // namespace qlp
