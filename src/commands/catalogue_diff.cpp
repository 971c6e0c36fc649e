#include "commands/catalogue_diff.h"

#include <map>

#include "base/text_helpers.h"
#include "commands/table_diff.h"
#include "commands/table_file.h"
#include "commands/table_text.h"
#include "platform/dos_files.h"
#include "taxdata/table_rules.h"
#include "taxdata/tax_updates.h"

namespace qlp {

namespace {

constexpr int kSame = 0;
constexpr int kDiffer = 1;
constexpr int kUnusable = 2;

struct Table {
    TaxTable table;
    std::string code;
};

// The tables of a catalogue by key, in storage order within a key.
std::map<std::string, std::vector<Table>> tablesByKey(CatalogueSource catalogue) {
    TaxState state;
    useCatalogue(state, catalogue);
    const CatalogueIndex& index = *catalogue.index;
    std::vector<size_t> positions = {index.federalTables[0], index.federalTables[1]};
    positions.insert(positions.end(), index.stateTables.begin(), index.stateTables.end());
    std::map<std::string, std::vector<Table>> tables;
    for (size_t position : positions) {
        Table t;
        readBuiltInTable(state, position, t.table);
        t.code = std::string(fullTableCode(t.table.name));
        const std::string key = t.code.substr(0, 4) + (t.code.size() > 8 && t.code[8] == 'H' ? "H" : "");
        tables[key].push_back(std::move(t));
    }
    return tables;
}

std::string rulesText(const TableRules* rules) {
    if (!rules) return "none";
    std::string text;
    auto add = [&](const std::string& rule) { text += (text.empty() ? "" : " ") + rule; };
    if (rules->form != W4Form::Any) add(rules->form == W4Form::From2020 ? "FORM=W4-2020" : "FORM=W4-2019");
    if (rules->step2) add(*rules->step2 ? "STEP2=YES" : "STEP2=NO");
    for (FilingStatus status : rules->statuses) add("STATUS=" + upperCase(std::string(filingStatusName(status))));
    if (rules->roundDollar) add("ROUND=DOLLAR");
    if (rules->secondAllowance) add("SECOND ALLOWANCE=" + std::to_string(*rules->secondAllowance));
    if (rules->allowanceCredit) add("ALLOWANCE CREDIT=" + std::to_string(*rules->allowanceCredit));
    return text.empty() ? "none" : text;
}

std::string releaseItem(CatalogueSource catalogue, size_t item) {
    DataCursor release(*catalogue.data, item);
    return "\"" + printableText(release.readTextView()) + "\"";
}

void compare(std::vector<std::string>& lines, const std::string& what, const std::string& a, const std::string& b) {
    if (a != b) lines.push_back(what + ": " + a + " -> " + b);
}

void compareFica(std::vector<std::string>& lines, CatalogueSource first, CatalogueSource second,
                 const CatalogueRules& rulesA, const CatalogueRules& rulesB) {
    TaxState a, b;
    useCatalogue(a, first);
    useCatalogue(b, second);
    loadBuiltInFica(a);
    loadBuiltInFica(b);
    for (const FicaField& field : ficaFields()) {
        const std::string_view mask = field.isRate ? kRateMask : kLimitMask;
        std::string label(field.label);
        label.pop_back();  // the colon
        compare(lines, "FICA BLOCK, " + label, amountText(a.taxSet.*field.value, mask),
                amountText(b.taxSet.*field.value, mask));
    }
    const auto rate = [](const CatalogueRules& r) {
        return r.fica ? amountText(r.fica->additionalMedicareRate, kRateMask) : std::string("none");
    };
    const auto over = [](const CatalogueRules& r) {
        return r.fica ? amountText(r.fica->additionalMedicareOver, kLimitMask) : std::string("none");
    };
    compare(lines, "FICA BLOCK, ADDITIONAL MEDICARE RATE", rate(rulesA), rate(rulesB));
    compare(lines, "FICA BLOCK, ADDITIONAL MEDICARE OVER", over(rulesA), over(rulesB));
}

}  // namespace

std::vector<std::string> diffCatalogues(CatalogueSource first, CatalogueSource second, const std::string& firstName,
                                        const std::string& secondName) {
    std::vector<std::string> lines;
    compare(lines, "RELEASE", releaseItem(first, 0), releaseItem(second, 0));
    compare(lines, "RELEASE DATE", releaseItem(first, 1), releaseItem(second, 1));
    const CatalogueRules rulesA = catalogueRules(first);
    const CatalogueRules rulesB = catalogueRules(second);
    compareFica(lines, first, second, rulesA, rulesB);

    const auto tablesA = tablesByKey(first);
    const auto tablesB = tablesByKey(second);
    std::map<std::string, bool> keys;
    for (const auto& [key, list] : tablesA) keys[key] = true;
    for (const auto& [key, list] : tablesB) keys[key] = true;
    static const std::vector<Table> kNone;
    for (const auto& [key, unused] : keys) {
        const auto a = tablesA.find(key);
        const auto b = tablesB.find(key);
        const std::vector<Table>& listA = a == tablesA.end() ? kNone : a->second;
        const std::vector<Table>& listB = b == tablesB.end() ? kNone : b->second;
        for (size_t i = 0; i < std::max(listA.size(), listB.size()); ++i) {
            if (i >= listB.size()) {
                lines.push_back(key + ": only in " + firstName + ": \"" + printableText(listA[i].table.name) + "\"");
            } else if (i >= listA.size()) {
                lines.push_back(key + ": only in " + secondName + ": \"" + printableText(listB[i].table.name) + "\"");
            } else {
                const Table& x = listA[i];
                const Table& y = listB[i];
                const std::string where = key + " (" + printableText(x.code) +
                                          (x.code == y.code ? "" : " -> " + printableText(y.code)) + "), ";
                std::vector<std::string> changed = diffTables(where, x.table, y.table);
                lines.insert(lines.end(), changed.begin(), changed.end());
                compare(lines, where + "RULES", rulesText(rulesA.find(x.code)), rulesText(rulesB.find(y.code)));
            }
        }
    }
    return lines;
}

int runCatalogueDiff(const CatalogueDiffOptions& options, std::ostream& out, std::ostream& err) {
    DosFileSystem files;
    ChosenCatalogue chosen[2];
    const std::string* names[2] = {&options.first, &options.second};
    for (int i = 0; i < 2; ++i) {
        CatalogueRequest request{.updatesDirectory = options.updatesDirectory};
        (options.years ? request.year : request.file) = *names[i];
        std::string message;
        if (options.years &&
            (names[i]->size() != 4 || names[i]->find_first_not_of("0123456789") != std::string::npos)) {
            err << "qlptax: --diff-years takes two years of four digits, e.g. --diff-years 2025 2026\n";
            return kUnusable;
        }
        if (chooseCatalogue(files, request, chosen[i], message) != CatalogueChoice::Chosen) {
            err << "qlptax: " << message << '\n';
            return kUnusable;
        }
    }
    const std::vector<std::string> lines =
        diffCatalogues(chosen[0].source, chosen[1].source, options.years ? options.first : "the first file",
                       options.years ? options.second : "the second file");
    if (lines.empty()) return kSame;
    out << "--- " << options.first << "\n+++ " << options.second << '\n';
    for (const std::string& line : lines) out << line << '\n';
    return kDiffer;
}

int runDiffYears(const std::string& from, const std::string& to, const std::string& updatesDirectory, std::ostream& out,
                 std::ostream& err) {
    return runCatalogueDiff({.first = from, .second = to, .years = true, .updatesDirectory = updatesDirectory}, out,
                            err);
}

std::optional<int> diffOfCatalogueFiles(const std::string& first, const std::string& second, std::ostream& out,
                                        std::ostream& err) {
    DosFileSystem files;
    for (const std::string* path : {&first, &second}) {
        std::vector<uint8_t> start;
        if (readHostBytes(files, *path, 7, start) != 0 ||
            upperCase(std::string(start.begin(), start.end())) == "PRTAX.V")
            return std::nullopt;
    }
    return runCatalogueDiff({.first = first, .second = second}, out, err);
}

}  // namespace qlp
