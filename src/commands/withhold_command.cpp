#include "commands/withhold_command.h"

#include <algorithm>
#include <sstream>

#include "base/amount_format.h"
#include "base/text_helpers.h"
#include "commands/table_file.h"
#include "commands/table_text.h"
#include "platform/dos_files.h"

namespace qlp {

namespace {

constexpr int kDone = 0;
constexpr int kNotWorked = 1;
constexpr int kUnusable = 2;

// The tables and FICA block the example is worked from: the file's, or the
// catalogue's installed as a company of the current layout would have them.
struct Source {
    TaxState state;
    bool fromFile = false;
};

bool isSlotNumber(const std::string& text) {
    return !text.empty() && text.size() <= 2 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The table TABLE names, into slot 0 of the state's set (never a slot of a
// file, so a file's tables stay as read). False with a reason.
bool findTable(Source& source, const std::string& name, std::string& where, std::string& reason) {
    TaxTableSet& set = source.state.taxSet;
    if (source.fromFile && isSlotNumber(name)) {
        const int slot = std::stoi(name);
        if (slot < 1 || slot > std::clamp<int>(set.tableCount, 0, kSlotCount) ||
            trimBlanks(set.slots[slot].name).empty()) {
            reason = "slot " + name + " of the file holds no table";
            return false;
        }
        set.slots[0] = set.slots[slot];
        where = "slot " + name + " of the file";
        return true;
    }
    if (findBuiltInTable(source.state, upperCase(name), "") != kTableFound) {
        reason = "no table " + name + " in the catalogue" +
                 std::string(source.fromFile ? " (a slot is a number, 1 to 26)" : "");
        return false;
    }
    TaxTableSet saved = set;  // loadBuiltInTable fills slot 1; the file's slot 1 stays
    loadBuiltInTable(source.state, 1);
    saved.slots[0] = set.slots[1];
    set = std::move(saved);
    where = "the catalogue";
    return true;
}

// The federal table of the example: the file's slot 1 or 2, or the
// catalogue's FD01 or FD02.
TaxTable federalTable(Source& source, bool married) {
    if (source.fromFile) return source.state.taxSet.slots[married ? 2 : 1];
    TaxState catalogue;
    useCatalogue(catalogue, source.state.catalogue.source);
    positionOnFederalTable(catalogue, married ? 2 : 1);
    loadBuiltInTable(catalogue, 1);
    return catalogue.taxSet.slots[1];
}

void printSteps(std::ostream& out, const std::vector<std::string>& steps, const std::string& indent) {
    int n = 0;
    for (const std::string& step : steps) out << indent << ++n << ". " << step << '\n';
}

// The annual amount a basis needs, printed as its own step: given per period
// by an option, or worked out from the same tables. False when it cannot be.
bool basisAmount(Source& source, const WithholdOptions& o, BasisAmount kind, int64_t& annual, std::ostream& out,
                 std::string& reason) {
    const int periods = periodsPerYear(o.period);
    const std::optional<int64_t>& given = kind == BasisAmount::Federal ? o.federal
                                          : kind == BasisAmount::Fica  ? o.fica
                                                                       : o.state;
    const char* name = kind == BasisAmount::Federal ? "federal" : kind == BasisAmount::Fica ? "FICA" : "state";
    if (given) {
        annual = *given * periods;
        out << "  " << name << " amount, as given: " << decimalText(*given, 2) << " x " << periods << " = "
            << decimalText(annual, 2) << " a year\n";
        return true;
    }
    if (kind == BasisAmount::State) {
        reason = "the table's wage basis needs the state amount: give it with --state AMOUNT";
        return false;
    }
    if (kind == BasisAmount::Fica) {
        std::string step;
        annual = annualFica(source.state.taxSet, o.wage * periods, step);
        out << "  " << step << " a year\n";
        return true;
    }
    const TaxTable federal = federalTable(source, o.married);
    if (trimBlanks(federal.name).empty()) {
        reason = "the table's wage basis needs the federal amount, and slot " + std::string(o.married ? "2" : "1") +
                 " of the file is empty: give it with --federal AMOUNT";
        return false;
    }
    const WithholdingResult r = workWithholding({.table = &federal,
                                                 .version = source.state.taxSet.version,
                                                 .wage = o.wage,
                                                 .period = o.period,
                                                 .allowances = o.allowances});
    out << "  federal amount, from " << printableText(federal.name) << ":\n";
    printSteps(out, r.steps, "    ");
    annual = r.annual;
    out << "  federal amount: " << decimalText(annual, 2) << " a year\n";
    return true;
}

}  // namespace

int runWithhold(const WithholdOptions& o, std::ostream& out, std::ostream& err, CatalogueSource catalogue) {
    Source source;
    useCatalogue(source.state, catalogue);
    if (!o.file.empty()) {
        DosFileSystem files;
        std::string reason;
        if (!loadTaxFile(files, o.file, source.state.taxSet, reason)) {
            err << "qlptax: " << o.file << ": " << reason << '\n';
            return kUnusable;
        }
        source.fromFile = true;
    } else {
        loadBuiltInFica(source.state);
    }
    std::string where, reason;
    if (!findTable(source, o.table, where, reason)) {
        err << "qlptax: " << reason << '\n';
        return kNotWorked;
    }
    const TaxTable table = source.state.taxSet.slots[0];
    // Nothing is printed unless the whole example can be worked.
    std::ostringstream steps;
    steps << printableText(table.name) << " (" << where << ")\n";
    steps << "A check of the table, not a payroll: the payroll programs of the package are what withhold.\n";
    WithholdingInput input{.table = &table,
                           .version = source.state.taxSet.version,
                           .wage = o.wage,
                           .period = o.period,
                           .allowances = o.allowances};
    if (const BasisAmount kind = basisAmountOf(table.wageBasis); kind != BasisAmount::None) {
        if (!basisAmount(source, o, kind, input.basisAmount, steps, reason)) {
            err << "qlptax: " << reason << '\n';
            return kNotWorked;
        }
    }
    const WithholdingResult r = workWithholding(input);
    printSteps(steps, r.steps, "");
    steps << "WITHHELD: " << decimalText(r.perPeriod, 2) << " " << periodName(o.period) << '\n';
    out << steps.str();
    return kDone;
}

}  // namespace qlp
