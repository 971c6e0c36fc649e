// The CSV half of the import reader (import_reader.h).
#include <algorithm>
#include <map>

#include "base/amount_format.h"
#include "base/text_helpers.h"
#include "commands/decimal_input.h"
#include "commands/import_reader.h"
#include "commands/table_text.h"
#include "taxdata/tax_file_layout.h"

namespace qlp {

namespace {

using Row = std::vector<std::string>;

// Rows of fields; a quoted field may hold separators, doubled quotes and
// line breaks. False when a quote is left open.
bool parseCsv(const std::string& text, std::vector<Row>& rows) {
    Row row;
    std::string field;
    bool quoted = false;
    bool any = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c != '"')
                field += c;
            else if (i + 1 < text.size() && text[i + 1] == '"')
                field += text[++i];
            else
                quoted = false;
            continue;
        }
        if (c == '"') {
            quoted = true;
            any = true;
        } else if (c == ',') {
            row.push_back(std::move(field));
            field.clear();
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            if (any || !field.empty() || !row.empty()) {
                row.push_back(std::move(field));
                rows.push_back(std::move(row));
            }
            row.clear();
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    if (quoted) return false;
    if (any || !field.empty() || !row.empty()) {
        row.push_back(std::move(field));
        rows.push_back(std::move(row));
    }
    return true;
}

constexpr const char* kTableColumns[] = {"name",  "wageBasis",         "basisPercent", "amountType",
                                         "limit", "standardDeduction", "exemption",    "credit"};
constexpr const char* kCurrentColumns[] = {"basisPercent", "amountType", "limit"};
constexpr std::string_view kExportColumns[] = {
    "slot",         "code",       "name",  "wageBasis",         "wageBasisText",
    "basisPercent", "amountType", "limit", "standardDeduction", "exemption",
    "credit",       "bracket",    "over",  "notOver",           "base",
    "percent"};

class CsvRow {
public:
    CsvRow(const std::map<std::string, size_t>& columns, const Row& row, std::string where, ImportProblems& problems)
        : columns_(columns), row_(row), where_(std::move(where)), problems_(problems) {}

    std::string value(const std::string& column) const {
        const auto it = columns_.find(column);
        return it == columns_.end() || it->second >= row_.size() ? std::string() : row_[it->second];
    }
    int32_t decimal(const std::string& column, int decimals) {
        const std::optional<int64_t> v = parseDecimal(value(column), decimals);
        if (!v)
            problems_.add(where_ + ", " + column, "\"" + value(column) + "\" is not a number with at most " +
                                                      std::to_string(decimals) + " decimals within 32 bits");
        return static_cast<int32_t>(v.value_or(0));
    }
    std::string text(const std::string& column, size_t width) {
        std::string bytes, unknown;
        if (!bytesFromUtf8(value(column), bytes, unknown))
            problems_.add(where_ + ", " + column, "holds \"" + unknown + "\", which code page 437 has no byte for");
        else if (bytes.size() > width)
            problems_.add(where_ + ", " + column,
                          std::to_string(bytes.size()) + " characters, the file holds " + std::to_string(width));
        return bytes;
    }
    const std::string& where() const { return where_; }
    // A derived column, when there, must hold what the import works out.
    void derived(const std::string& column, const std::string& expected, const std::string& from) {
        if (columns_.count(column) && value(column) != expected)
            problems_.add(where_ + ", " + column, "\"" + value(column) + "\" is not \"" + expected + "\", which " +
                                                      from + " gives; the import works it out from " + from);
    }
    void derivedAmount(const std::string& column, int64_t expected, const std::string& from) {
        if (columns_.count(column) && parseDecimal(value(column), 2) != expected)
            derived(column, decimalText(expected, 2), from);
    }

private:
    const std::map<std::string, size_t>& columns_;
    const Row& row_;
    std::string where_;
    ImportProblems& problems_;
};

// The table fields of a slot's first row.
TaxTable tableOfRow(CsvRow& r, bool current) {
    TaxTable table;
    table.name = trimBlanks(r.text("name", kTaxTableNameWidth));
    table.wageBasis = r.text("wageBasis", 1);
    if (current) {
        table.basisPercent = r.decimal("basisPercent", 5);
        table.amountType = r.text("amountType", 1);
        table.limit = r.decimal("limit", 2);
    }
    table.standardDeduction = r.decimal("standardDeduction", 2);
    table.exemption = r.decimal("exemption", 2);
    table.credit = r.decimal("credit", 2);
    return table;
}

// The columns of the heading row by name: every column one of an export,
// none twice, every column the import needs there.
bool readHeading(const Row& heading, std::map<std::string, size_t>& columns, ImportProblems& problems) {
    for (size_t i = 0; i < heading.size(); ++i) {
        if (std::find(std::begin(kExportColumns), std::end(kExportColumns), heading[i]) == std::end(kExportColumns))
            problems.add("CSV heading", "the column \"" + heading[i] + "\" is not one of an export of qlptax");
        else if (!columns.emplace(heading[i], i).second)
            problems.add("CSV heading", "the column \"" + heading[i] + "\" is given twice");
    }
    for (const char* needed : {"slot", "name", "wageBasis", "basisPercent", "amountType", "limit", "standardDeduction",
                               "exemption", "credit", "bracket", "notOver", "base", "percent"})
        if (!columns.count(needed))
            problems.add("CSV heading",
                         "no column \"" + std::string(needed) + "\" (the heading of --export FILE --format csv)");
    return problems.empty();
}

}  // namespace

std::optional<ImportedSet> importCsv(const std::string& text, TaxFileVersion version, ImportProblems& problems) {
    std::vector<Row> rows;
    if (!parseCsv(text, rows) || rows.empty()) {
        problems.add("CSV", rows.empty() ? "no heading row" : "a quote is not closed");
        return std::nullopt;
    }
    std::map<std::string, size_t> columns;
    if (!readHeading(rows[0], columns, problems)) return std::nullopt;

    const bool current = version == TaxFileVersion::V26;
    const int most = current ? kMaxBrackets : kLegacyBrackets;
    ImportedSet result;
    result.set.version = version;
    std::map<int, Row> firstRow;  // the table fields each slot's rows must repeat
    std::map<int, int> nextBracket;
    for (size_t n = 1; n < rows.size(); ++n) {
        const Row& row = rows[n];
        CsvRow probe(columns, row, "row " + std::to_string(n + 1), problems);
        const std::optional<int64_t> slot = parseDecimal(probe.value("slot"), 0);
        if (!slot || *slot < 1 || *slot > kSlotCount) {
            problems.add(probe.where() + ", slot", "\"" + probe.value("slot") + "\" is not a slot from 1 to 26");
            continue;
        }
        const int s = static_cast<int>(*slot);
        CsvRow r(columns, row,
                 "row " + std::to_string(n + 1) + ", SLOT " + std::to_string(s) + " (" + probe.value("code") + ")",
                 problems);
        TaxTable& table = result.set.slots[s];
        const bool first = !firstRow.count(s);
        if (first) {
            firstRow[s] = row;
            table = tableOfRow(r, current);
            r.derived("code", printableText(tableCodeText(table.name)), "the name");
            r.derived("wageBasisText", std::string(wageBasisText(table.wageBasis)), "wageBasis");
            result.slotsGiven.push_back(s);
            if (table.name.empty()) problems.add(r.where() + ", name", "empty");
            if (!current)
                for (const char* column : kCurrentColumns)
                    if (!r.value(column).empty())
                        problems.add(r.where() + ", " + column,
                                     "a field of the current layout, which a legacy file cannot hold");
        } else {
            CsvRow before(columns, firstRow[s], "", problems);
            for (const char* column : kTableColumns)
                if (r.value(column) != before.value(column))
                    problems.add(r.where() + ", " + column, "differs from the table's first row");
        }
        const std::optional<int64_t> bracket = parseDecimal(r.value("bracket"), 0);
        const int expected = ++nextBracket[s];
        if (!bracket || *bracket < 1 || *bracket > most) {
            problems.add(r.where() + ", bracket",
                         "\"" + r.value("bracket") + "\" is not a bracket from 1 to " + std::to_string(most));
            continue;
        }
        if (*bracket != expected) {
            problems.add(r.where() + ", bracket",
                         std::to_string(*bracket) + " where bracket " + std::to_string(expected) + " belongs");
            continue;
        }
        const auto k = static_cast<size_t>(*bracket);
        r.derivedAmount("over", k == 1 ? 0 : table.brackets[k - 1].notOver,
                        k == 1 ? std::string("the first bracket") : "notOver of bracket " + std::to_string(k - 1));
        TaxBracket& b = table.brackets[k];
        b.notOver = r.decimal("notOver", 2);
        b.baseAmount = r.decimal("base", 2);
        b.percent = r.decimal("percent", current ? 5 : 3);
    }
    for (const int s : result.slotsGiven)
        result.set.tableCount = static_cast<int16_t>(std::max<int>(result.set.tableCount, s));
    if (!problems.empty()) return std::nullopt;
    return result;
}

}  // namespace qlp
