#include "commands/outdated_command.h"

#include <algorithm>
#include <vector>

#include "base/text_helpers.h"
#include "commands/table_diff.h"
#include "commands/table_file.h"
#include "commands/table_text.h"
#include "platform/dos_files.h"
#include "taxdata/tax_file_layout.h"

namespace qlp {

namespace {

constexpr int kUpToDate = 0;
constexpr int kOutdated = 1;
constexpr int kUnusable = 2;

std::string codeOf(std::string_view name) {
    const std::string trimmed = trimBlanks(name);
    return trimmed.substr(0, std::min(trimmed.find(':'), trimmed.size()));
}

// The catalogue's table as an install into this slot leaves it: converted
// for the layout, its name cut to the file's width, the slot's note kept.
TaxTableSet installed(const TaxTableSet& company, int slot, TaxState& catalogue) {
    TaxTableSet set = company;
    catalogue.taxSet = company;
    loadBuiltInTable(catalogue, slot);
    TaxTable& table = catalogue.taxSet.slots[slot];
    table.name = trimBlanks(table.name.substr(0, std::min(table.name.size(), kTaxTableNameWidth)));
    set.slots[slot] = table;
    return set;
}

// Prints one slot's answer; true when it is out of date.
bool reportSlot(std::ostream& out, const TaxTableSet& company, int n, TaxState& catalogue) {
    const TaxTable& table = company.slots[n];
    const bool coded = trimBlanks(table.name).find(':') != std::string::npos;
    const std::string where =
        "SLOT " + std::to_string(n) + (coded ? " (" + printableText(codeOf(table.name)) + ")" : "");
    if (n <= 2) {
        positionOnFederalTable(catalogue, n);
    } else if (!coded) {
        out << where << ": a table of its own (no code), not in the catalogue\n";
        return false;
    } else if (findBuiltInTable(catalogue, tableCodeOf(table.name), "") != kTableFound) {
        out << where << ": not in the catalogue\n";
        return false;
    }
    const TaxTableSet replaced = installed(company, n, catalogue);
    const std::vector<std::string> differences = diffTaxSets(company, replaced);
    if (differences.empty()) {
        out << where << ": up to date\n";
        return false;
    }
    const std::string newCode = codeOf(replaced.slots[n].name);
    out << where << ": " << (newCode == codeOf(table.name) ? "differs from the catalogue's " : "the catalogue has ")
        << printableText(newCode) << '\n';
    for (const std::string& line : differences) out << "  " << line << '\n';
    return true;
}

}  // namespace

int runOutdated(const OutdatedOptions& options, std::ostream& out, std::ostream& err, CatalogueSource catalogue) {
    DosFileSystem files;
    TaxTableSet company;
    std::string reason;
    if (!loadTaxFile(files, options.file, company, reason)) {
        err << "qlptax: " << options.file << ": " << reason << '\n';
        return kUnusable;
    }
    TaxState state;
    useCatalogue(state, catalogue);
    state.taxSet = company;

    // The FICA block, as the session's FICA update would install it.
    TaxTableSet fica = company;
    state.taxSet = fica;
    loadBuiltInFica(state);
    fica = state.taxSet;
    const std::vector<std::string> ficaDifferences = diffTaxSets(company, fica);
    bool outdated = !ficaDifferences.empty();
    out << "FICA BLOCK: " << (outdated ? "differs from the catalogue's" : "up to date") << '\n';
    for (const std::string& line : ficaDifferences) out << "  " << line << '\n';

    for (int n = 1; n <= std::clamp<int>(company.tableCount, 0, kSlotCount); ++n) {
        if (trimBlanks(company.slots[n].name).empty()) continue;
        if (reportSlot(out, company, n, state)) outdated = true;
    }
    return outdated ? kOutdated : kUpToDate;
}

}  // namespace qlp
