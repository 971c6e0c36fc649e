// The table commands on any PRTAX.DAT, one output a run (the first byte
// chooses). A file that loads is shown as text that cannot act on a
// terminal, exported as JSON that parses and tells what the file holds and
// as CSV whose rows all have the heading's fields; --diff finds it the same
// as its own rewrite, and finds a changed FICA rate. A file that does not
// load is refused by each command with one line and nothing on standard
// output.
#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/text_helpers.h"
#include "commands/table_commands.h"
#include "commands/table_file.h"
#include "commands/table_text.h"
#include "fuzz_outputs.h"
#include "platform/dos_files.h"
#include "taxdata/tax_file_v25.h"
#include "taxdata/tax_file_v26.h"

namespace qlp {
namespace {

void checkRefused() {
    const fuzz::CommandRun shown = fuzz::runCommand({"--show", "a.dat"});
    fuzz::require(shown.status == kCommandFailed, "--show fails with status 1 on a file that does not load");
    fuzz::requireOneLineRefusal(shown, "--show refuses with one line");
    const fuzz::CommandRun exported = fuzz::runCommand({"--export", "a.dat", "--format", "csv"});
    fuzz::require(exported.status == kCommandFailed, "--export refuses what --show refuses");
    fuzz::requireOneLineRefusal(exported, "--export refuses with one line");
    const fuzz::CommandRun diff = fuzz::runCommand({"--diff", "a.dat", "a.dat"});
    fuzz::require(diff.status == kCommandUsage, "--diff refuses an unreadable file with status 2");
    fuzz::requireOneLineRefusal(diff, "--diff refuses with one line");
}

int tablesHeld(const TaxTableSet& set) {
    int count = 0;
    for (int n = 1; n <= std::clamp<int>(set.tableCount, 0, kSlotCount); ++n)
        if (!trimBlanks(set.slots[n].name).empty()) ++count;
    return count;
}

void checkJson(const TaxTableSet& set) {
    const fuzz::CommandRun run = fuzz::runCommand({"--export", "a.dat"});
    fuzz::require(run.status == kCommandDone && run.err.empty(), "--export gives JSON of a file that loads");
    const nlohmann::json j = nlohmann::json::parse(run.out, nullptr, false);
    fuzz::require(!j.is_discarded(), "the JSON export parses");
    fuzz::require(j.value("layout", "") == layoutName(set.version), "the JSON names the layout");
    fuzz::require(j.value("tableCount", -1) == set.tableCount, "the JSON holds the file's tableCount");
    fuzz::require(j.contains("tables") && j["tables"].is_array(), "the JSON holds a list of tables");
    fuzz::require(static_cast<int>(j["tables"].size()) == tablesHeld(set), "one JSON table per slot in use");
    int previous = 0;
    for (const nlohmann::json& table : j["tables"]) {
        const int slot = table.value("slot", 0);
        fuzz::require(slot > previous && slot <= set.tableCount, "JSON tables in slot order, within tableCount");
        previous = slot;
    }
}

void checkCsv() {
    const fuzz::CommandRun run = fuzz::runCommand({"--export", "a.dat", "--format", "csv"});
    fuzz::require(run.status == kCommandDone && run.err.empty(), "--export gives CSV of a file that loads");
    fuzz::require(fuzz::validUtf8(run.out), "the CSV export is UTF-8");
    fuzz::requireRectangularCsv(run.out, "every CSV row has the heading's fields");
}

void checkDiff(const TaxTableSet& set, const std::vector<uint8_t>& bytes) {
    const TaxFileLayout& layout = set.version == TaxFileVersion::V26 ? kTaxFileLayoutV26 : kTaxFileLayoutV25;
    fuzz::writeFile("b.dat", encodeTaxFile(set, bytes, layout));
    const fuzz::CommandRun rewrite = fuzz::runCommand({"--diff", "a.dat", "b.dat"});
    fuzz::require(rewrite.status == kCommandDone && rewrite.out.empty() && rewrite.err.empty(),
                  "a file is the same as its own rewrite");

    TaxTableSet changed = set;
    changed.ficaRate1 = set.ficaRate1 == 0 ? 1 : 0;
    fuzz::writeFile("c.dat", encodeTaxFile(changed, bytes, layout));
    const fuzz::CommandRun other = fuzz::runCommand({"--diff", "a.dat", "c.dat"});
    fuzz::require(other.status == kCommandFailed, "a changed FICA rate is a difference");
    fuzz::require(
        other.out.rfind("--- a.dat\n+++ c.dat\n", 0) == 0 && std::count(other.out.begin(), other.out.end(), '\n') >= 3,
        "--diff names both files and prints the difference");
    fuzz::requireTerminalSafe(other.out, "--diff prints nothing a terminal acts on");
}

}  // namespace
}  // namespace qlp

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qlp;
    fuzz::enterWorkDirectory();
    // The first byte picks the output checked: each is a whole run of its
    // command, and one a run keeps the runs many. The rest is the file;
    // nothing past the largest file either layout can describe is read.
    if (size < 1 || size > kTaxFileLayoutV26.requiredSize(kSlotCount) + 64) return 0;
    const int output = data[0] % 4;
    const std::vector<uint8_t> bytes(data + 1, data + size);
    fuzz::writeFile("a.dat", bytes);

    DosFileSystem files;
    TaxTableSet set;
    if (!readHostTaxFile(files, "a.dat", set).read()) {
        checkRefused();
        return 0;
    }
    switch (output) {
    case 0: {
        const fuzz::CommandRun shown = fuzz::runCommand({"--show", "a.dat"});
        fuzz::require(shown.status == kCommandDone && shown.err.empty() && !shown.out.empty(),
                      "--show prints a file that loads, and no message");
        fuzz::requireTerminalSafe(shown.out, "--show prints nothing a terminal acts on");
        break;
    }
    case 1: checkJson(set); break;
    case 2: checkCsv(); break;
    default: checkDiff(set, bytes); break;
    }
    return 0;
}
