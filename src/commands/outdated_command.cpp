#include "commands/outdated_command.h"

#include <algorithm>
#include <vector>

#include "base/text_helpers.h"
#include "commands/catalogue_age.h"
#include "commands/table_diff.h"
#include "commands/table_file.h"
#include "commands/table_text.h"
#include "platform/dos_files.h"
#include "taxdata/tax_file_layout.h"
#include "taxdata/tax_updates.h"

namespace qlp {

namespace {

constexpr int kUpToDate = 0;
constexpr int kOutdated = 1;
constexpr int kUnusable = 2;

std::string joinCodes(const std::vector<std::string>& codes) {
    std::string text;
    for (const std::string& code : codes) text += (text.empty() ? "" : ", ") + code;
    return text;
}

std::string codeOf(std::string_view name) {
    const std::string trimmed = trimBlanks(name);
    return trimmed.substr(0, std::min(trimmed.find(':'), trimmed.size()));
}

// The catalogue's table as an install into this slot leaves it: converted
// for the layout, its name cut to the file's width, the slot's note kept.
TaxTableSet installed(const TaxTableSet& company, int slot, size_t position, TaxState& catalogue) {
    TaxTableSet set = company;
    catalogue.taxSet = company;
    installBuiltInTable(catalogue, slot, position);
    TaxTable& table = catalogue.taxSet.slots[slot];
    table.name = trimBlanks(table.name.substr(0, std::min(table.name.size(), kTaxTableNameWidth)));
    set.slots[slot] = table;
    return set;
}

// What the answers add up to.
struct Tally {
    int outdated = 0;
    std::vector<std::string> missing;  // codes the catalogue does not have
};

// Prints one slot's answer, counting it in the tally. "the 2026 catalogue"
// names the catalogue in use.
void reportSlot(std::ostream& out, const TaxTableSet& company, int n, TaxState& catalogue, const std::string& named,
                Tally& tally) {
    const TaxTable& table = company.slots[n];
    const bool coded = trimBlanks(table.name).find(':') != std::string::npos;
    const std::string where =
        "SLOT " + std::to_string(n) + (coded ? " (" + printableText(codeOf(table.name)) + ")" : "");
    size_t position = 0;
    if (n <= 2) {
        position = federalTable(catalogue, n);
    } else if (!coded) {
        out << where << ": a table of its own (no code), not in " << named << "\n";
        return;
    } else if (const TableFind find = findBuiltInTable(catalogue, tableCodeOf(table.name), ""); find.found()) {
        position = find.table;
    } else {
        out << where << ": not in " << named << "\n";
        tally.missing.push_back(printableText(codeOf(table.name)));
        return;
    }
    const TaxTableSet replaced = installed(company, n, position, catalogue);
    const std::vector<std::string> differences = diffTaxSets(company, replaced);
    if (differences.empty()) {
        out << where << ": same as " << named << "\n";
        return;
    }
    const std::string newCode = codeOf(replaced.slots[n].name);
    out << where << ": " << (newCode == codeOf(table.name) ? "differs from " + named + "'s " : named + " has ")
        << printableText(newCode) << '\n';
    for (const std::string& line : differences) out << "  " << line << '\n';
    ++tally.outdated;
}

}  // namespace

int runOutdated(const OutdatedOptions& options, std::ostream& out, std::ostream& err, CatalogueSource catalogue) {
    DosFileSystem files;
    TaxTableSet company;
    if (const TaxFileOutcome read = readHostTaxFile(files, options.file, company); !read.read()) {
        err << "qlptax: " << options.file << ": " << taxFileRefusal(options.file, read) << '\n';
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
    // Answers name the year of the catalogue, so that tables of an old year
    // are never called up to date without it.
    const int year = catalogueYear(catalogue);
    const std::string named = year > 0 ? "the " + std::to_string(year) + " catalogue" : "the catalogue";
    Tally tally;
    if (!ficaDifferences.empty()) ++tally.outdated;
    out << "FICA BLOCK: " << (ficaDifferences.empty() ? "same as " + named : "differs from " + named + "'s") << '\n';
    for (const std::string& line : ficaDifferences) out << "  " << line << '\n';

    for (int n = 1; n <= std::clamp<int>(company.tableCount, 0, kSlotCount); ++n) {
        if (trimBlanks(company.slots[n].name).empty()) continue;
        reportSlot(out, company, n, state, named, tally);
    }
    const std::string release = catalogueAgeText(catalogue);
    if (tally.outdated > 0) {
        out << "Out of date with " << release << ": " << tally.outdated << (tally.outdated == 1 ? " part" : " parts")
            << " to replace, old -> new above.\n";
    } else if (!tally.missing.empty()) {
        out << "Nothing to replace from " << release << "; not in it: " << joinCodes(tally.missing) << ".\n";
    } else {
        out << "Up to date with " << release << ".\n";
    }
    if (const std::string older = olderTablesWarning(catalogue, currentYear()); !older.empty()) err << older << '\n';
    return tally.outdated > 0 ? kOutdated : kUpToDate;
}

}  // namespace qlp
