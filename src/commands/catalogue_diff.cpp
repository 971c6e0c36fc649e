#include "commands/catalogue_diff.h"

#include <algorithm>
#include <array>
#include <cstdint>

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

// A table's key and where it starts: a catalogue's tables sorted by key, in
// storage order within a key, are what the comparison walks, each pair of
// tables read only when it is compared.
struct KeyedTable {
    std::array<char, 5> key;  // padded with NULs
    uint8_t size;
    uint32_t position;
    std::string_view keyText() const { return {key.data(), size}; }
    // The key as one number that orders as the texts do: the padded bytes
    // from the first, then the size (a key that begins another comes first).
    uint64_t order() const {
        uint64_t value = 0;
        for (char c : key) value = value << 8 | static_cast<uint8_t>(c);
        return value << 8 | size;
    }
};

// A table name as the reader keeps it, without the blanks around it.
std::string_view trimmedName(std::string_view name) {
    const size_t first = name.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return name.substr(first, name.find_last_not_of(" \t") - first + 1);
}

std::string_view tableName(CatalogueSource catalogue, uint32_t position) {
    DataCursor cursor(*catalogue.data, position);
    return trimmedName(cursor.readTextView());
}

// A text as printableText shows it. The plain characters that nearly every
// name is made of stand for themselves, so such a text is copied as it is.
void appendPrintable(std::string& line, std::string_view text) {
    if (std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; }))
        line.append(text);
    else
        line.append(printableText(text));
}

// The index holds every table but the empty one by its code, so the keys
// are had without reading a table.
std::vector<KeyedTable> keyedTables(CatalogueSource catalogue) {
    std::vector<KeyedTable> tables;
    tables.reserve(catalogue.index->tableByCode.size());
    for (const CatalogueKey& entry : catalogue.index->tableByCode) {
        // The code's first four characters, with the "H" of a current-only table.
        const std::string_view code = entry.key();
        KeyedTable t{.key = {}, .size = 0, .position = entry.table};
        const std::string_view four = code.substr(0, 4);
        std::copy(four.begin(), four.end(), t.key.begin());
        t.size = static_cast<uint8_t>(four.size());
        if (code.size() > 8 && code[8] == 'H') t.key[t.size++] = 'H';
        tables.push_back(t);
    }
    // Storage order within a key: a table's position grows with it.
    std::sort(tables.begin(), tables.end(), [](const KeyedTable& a, const KeyedTable& b) {
        return a.order() != b.order() ? a.order() < b.order() : a.position < b.position;
    });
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

void compareFica(DiffLines& lines, CatalogueSource first, CatalogueSource second, const CatalogueRules& rulesA,
                 const CatalogueRules& rulesB) {
    TaxState a, b;
    useCatalogue(a, first);
    useCatalogue(b, second);
    loadBuiltInFica(a);
    loadBuiltInFica(b);
    for (const FicaField& field : ficaFields()) {
        const std::string_view mask = field.isRate ? kRateMask : kLimitMask;
        std::string_view label(field.label);
        label.remove_suffix(1);  // the colon
        lines.compare("FICA BLOCK, ", label, amountText(a.taxSet.*field.value, mask),
                      amountText(b.taxSet.*field.value, mask));
    }
    const auto rate = [](const CatalogueRules& r) {
        return r.fica ? amountText(r.fica->additionalMedicareRate, kRateMask) : std::string("none");
    };
    const auto over = [](const CatalogueRules& r) {
        return r.fica ? amountText(r.fica->additionalMedicareOver, kLimitMask) : std::string("none");
    };
    lines.compare("FICA BLOCK, ", "ADDITIONAL MEDICARE RATE", rate(rulesA), rate(rulesB));
    lines.compare("FICA BLOCK, ", "ADDITIONAL MEDICARE OVER", over(rulesA), over(rulesB));
}

}  // namespace

void diffCatalogues(DiffLines& lines, CatalogueSource first, CatalogueSource second, const std::string& firstName,
                    const std::string& secondName) {
    lines.compare("", "RELEASE", releaseItem(first, 0), releaseItem(second, 0));
    lines.compare("", "RELEASE DATE", releaseItem(first, 1), releaseItem(second, 1));
    const CatalogueRules rulesA = catalogueRules(first);
    const CatalogueRules rulesB = catalogueRules(second);
    compareFica(lines, first, second, rulesA, rulesB);

    TaxState stateA, stateB;
    useCatalogue(stateA, first);
    useCatalogue(stateB, second);
    TaxTable x, y;
    const auto onlyIn = [&](std::string_view key, const std::string& where, CatalogueSource catalogue,
                            uint32_t position) {
        std::string& line = lines.begin().append(key).append(": only in ").append(where).append(": \"");
        appendPrintable(line, tableName(catalogue, position));
        line += '"';
        lines.end();
    };
    const std::vector<KeyedTable> tablesA = keyedTables(first);
    const std::vector<KeyedTable> tablesB = keyedTables(second);
    size_t a = 0, b = 0;
    while (a < tablesA.size() || b < tablesB.size()) {
        // The next key of either catalogue and its tables in each.
        const bool fromA = b == tablesB.size() || (a < tablesA.size() && tablesA[a].order() <= tablesB[b].order());
        const KeyedTable& next = fromA ? tablesA[a] : tablesB[b];
        const std::string_view key = next.keyText();
        size_t endA = a, endB = b;
        while (endA < tablesA.size() && tablesA[endA].order() == next.order()) ++endA;
        while (endB < tablesB.size() && tablesB[endB].order() == next.order()) ++endB;
        for (; a < endA || b < endB; ++a, ++b) {
            if (b >= endB) {
                onlyIn(key, firstName, first, tablesA[a].position);
                continue;
            }
            if (a >= endA) {
                onlyIn(key, secondName, second, tablesB[b].position);
                continue;
            }
            readBuiltInTable(stateA, tablesA[a].position, x);
            readBuiltInTable(stateB, tablesB[b].position, y);
            const std::string_view codeA = fullTableCode(x.name);
            const std::string_view codeB = fullTableCode(y.name);
            const std::string rulesX = rulesText(rulesA.find(codeA));
            const std::string rulesY = rulesText(rulesB.find(codeB));
            if (x == y && rulesX == rulesY) continue;
            const std::string where = std::string(key) + " (" + printableText(codeA) +
                                      (codeA == codeB ? "" : " -> " + printableText(codeB)) + "), ";
            diffTables(lines, where, x, y);
            lines.compare(where, "RULES", rulesX, rulesY);
        }
        a = endA;
        b = endB;
    }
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
    OutputSink sink(out);
    DiffLines lines(sink, "--- " + options.first + "\n+++ " + options.second + "\n");
    diffCatalogues(lines, chosen[0].source, chosen[1].source, options.years ? options.first : "the first file",
                   options.years ? options.second : "the second file");
    sink.flush();
    out.flush();
    if (!out) {
        err << "qlptax: cannot write to standard output\n";
        return kUnusable;
    }
    return lines.count() == 0 ? kSame : kDiffer;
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
