#include "commands/table_export.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <vector>

#include "base/amount_format.h"
#include "base/text_helpers.h"
#include "commands/table_text.h"
#include "taxdata/builtin_data.h"
#include "taxdata/catalogue.h"

namespace qlp {

namespace {

// Keys in the order written, so that an export reads like the file.
using Json = nlohmann::ordered_json;

constexpr int kMoneyDecimals = 2;
constexpr int kRateDecimals = 3;

// The text before the first ":" of a name ("FD010392", "AZ010492H").
std::string fullCode(std::string_view name) {
    const std::string trimmed = trimBlanks(name);
    return trimmed.substr(0, std::min(trimmed.find(':'), trimmed.size()));
}

Json scales(int percentDecimals) {
    return Json{{"money", kMoneyDecimals}, {"rate", kRateDecimals}, {"percent", percentDecimals}};
}

Json ficaJson(const TaxTableSet& set) {
    Json fica = Json::object();
    for (const FicaField& field : ficaFields()) fica[std::string(field.name)] = set.*field.value;
    return fica;
}

// A table; slot and note only for a company's tables, the current-only
// fields only where the layout has them.
Json tableJson(const TaxTable& table, TaxFileVersion version, std::optional<int> slot, bool withNote) {
    Json j = Json::object();
    if (slot) j["slot"] = *slot;
    j["code"] = utf8Text(fullCode(table.name));
    j["name"] = utf8Text(table.name);
    j["wageBasis"] = utf8Text(table.wageBasis);
    j["wageBasisText"] = std::string(wageBasisText(table.wageBasis));
    if (version == TaxFileVersion::V26) {
        j["basisPercent"] = table.basisPercent;
        j["amountType"] = utf8Text(table.amountType);
        j["limit"] = table.limit;
    }
    j["standardDeduction"] = table.standardDeduction;
    j["exemption"] = table.exemption;
    j["credit"] = table.credit;
    Json brackets = Json::array();
    const int count = bracketsShown(table, version);
    for (int k = 1; k <= count; ++k) {
        const TaxBracket& b = table.brackets[k];
        brackets.push_back(Json{{"over", k == 1 ? 0 : table.brackets[k - 1].notOver}, {"notOver", b.notOver}, {"base", b.baseAmount}, {"percent", b.percent}});
    }
    j["brackets"] = std::move(brackets);
    if (withNote) j["note"] = utf8Text(table.note);
    return j;
}

std::string dump(const Json& j) { return j.dump(2) + "\n"; }

// One CSV field, quoted when it holds a separator, a quote or a line break.
std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

void csvRow(std::ostringstream& out, const std::vector<std::string>& fields) {
    for (size_t i = 0; i < fields.size(); ++i) out << (i ? "," : "") << csvField(fields[i]);
    out << "\n";
}

std::vector<std::string> csvHeading(bool withSlot) {
    std::vector<std::string> heading = {"code", "name", "wageBasis", "wageBasisText", "basisPercent", "amountType", "limit",
                                        "standardDeduction", "exemption", "credit", "bracket", "over", "notOver", "base", "percent"};
    if (withSlot) heading.insert(heading.begin(), "slot");
    return heading;
}

// One row per bracket in force; a legacy table leaves its current-only
// fields empty.
void csvTable(std::ostringstream& out, const TaxTable& table, TaxFileVersion version, std::optional<int> slot) {
    const bool current = version == TaxFileVersion::V26;
    const int percent = percentDecimals(version);
    const int count = bracketsShown(table, version);
    for (int k = 1; k <= count; ++k) {
        const TaxBracket& b = table.brackets[k];
        std::vector<std::string> row = {
            utf8Text(fullCode(table.name)),
            utf8Text(table.name),
            utf8Text(table.wageBasis),
            std::string(wageBasisText(table.wageBasis)),
            current ? decimalText(table.basisPercent, 5) : "",
            current ? utf8Text(table.amountType) : "",
            current ? decimalText(table.limit, kMoneyDecimals) : "",
            decimalText(table.standardDeduction, kMoneyDecimals),
            decimalText(table.exemption, kMoneyDecimals),
            decimalText(table.credit, kMoneyDecimals),
            std::to_string(k),
            decimalText(k == 1 ? 0 : table.brackets[k - 1].notOver, kMoneyDecimals),
            decimalText(b.notOver, kMoneyDecimals),
            decimalText(b.baseAmount, kMoneyDecimals),
            decimalText(b.percent, percent),
        };
        if (slot) row.insert(row.begin(), std::to_string(*slot));
        csvRow(out, row);
    }
}

// The built-in tables in storage order: the federal tables, then the state
// and local ones.
std::vector<TaxTable> builtInTables(CatalogueSource catalogue) {
    const CatalogueIndex& index = *catalogue.index;
    std::vector<size_t> positions = {index.federalTables[0], index.federalTables[1]};
    positions.insert(positions.end(), index.stateTables.begin(), index.stateTables.end());
    TaxState state;
    state.catalogue.source = catalogue;
    std::vector<TaxTable> tables(positions.size());
    for (size_t i = 0; i < positions.size(); ++i) {
        state.catalogue.readPosition = positions[i];
        loadBuiltInTable(state, tables[i]);
    }
    return tables;
}

}  // namespace

std::string exportTaxSet(const TaxTableSet& set, ExportFormat format) {
    const int tableCount = std::clamp<int>(set.tableCount, 0, kSlotCount);
    if (format == ExportFormat::Csv) {
        std::ostringstream out;
        csvRow(out, csvHeading(true));
        for (int n = 1; n <= tableCount; ++n)
            if (!trimBlanks(set.slots[n].name).empty()) csvTable(out, set.slots[n], set.version, n);
        return out.str();
    }
    Json j = Json::object();
    j["layout"] = std::string(layoutName(set.version));
    j["marker"] = std::string(layoutMarker(set.version));
    j["scales"] = scales(percentDecimals(set.version));
    j["header"] = Json{{"headerNumber1", set.headerNumber1}, {"headerText1", utf8Text(set.headerText1)},
                       {"headerText2", utf8Text(set.headerText2)}, {"headerNumber2", set.headerNumber2},
                       {"headerNumber3", set.headerNumber3}, {"headerNote", utf8Text(set.headerNote)}};
    j["tableCount"] = set.tableCount;
    j["fica"] = ficaJson(set);
    Json tables = Json::array();
    for (int n = 1; n <= tableCount; ++n)
        if (!trimBlanks(set.slots[n].name).empty()) tables.push_back(tableJson(set.slots[n], set.version, n, true));
    j["tables"] = std::move(tables);
    return dump(j);
}

std::string exportBuiltInTables(ExportFormat format, CatalogueSource catalogue) {
    const std::vector<TaxTable> tables = builtInTables(catalogue);
    if (format == ExportFormat::Csv) {
        std::ostringstream out;
        csvRow(out, csvHeading(false));
        for (const TaxTable& table : tables) csvTable(out, table, TaxFileVersion::V26, std::nullopt);
        return out.str();
    }
    // The release identification opens the built-in data.
    DataCursor release(*catalogue.data);
    TaxState state;
    state.catalogue.source = catalogue;
    loadBuiltInFica(state);
    Json j = Json::object();
    j["release"] = release.readText();
    j["releaseDate"] = release.readText();
    j["scales"] = scales(5);
    j["fica"] = ficaJson(state.taxSet);
    Json list = Json::array();
    for (const TaxTable& table : tables) list.push_back(tableJson(table, TaxFileVersion::V26, std::nullopt, false));
    j["tables"] = std::move(list);
    return dump(j);
}

}  // namespace qlp
