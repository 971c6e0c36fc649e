#include "report/tax_table_report.h"

#include "base/amount_format.h"
#include "base/text_helpers.h"
#include "report/report_writer.h"
#include "taxdata/builtin_data.h"
#include "taxdata/catalogue.h"

namespace qlp {

namespace {

constexpr int kTitleWidth = 79;

void fillLimitsLineValues(FieldValues& values, const TaxTable& table);

// The page header of the table being printed.
class TablePageHeader : public PageHeader {
public:
    explicit TablePageHeader(const ReportLayout& layout)
        : layout_(layout), subtitle_(centreText(headerTemplate(layout, 2), kTitleWidth)) {}
    void setTable(const TaxTable& table) { table_ = &table; }

    void printPageHeader(ReportWriter& writer, int) override {
        writer.printText(LineKind::Header, 1, centreText(table_->name, kTitleWidth));
        writer.printText(LineKind::Header, 2, subtitle_);
        writer.skipLine();
        basis_ = basisLineValues(*table_);
        writer.printLine({LineKind::Header, 3, 3}, basis_);
        fillLimitsLineValues(limits_, *table_);
        writer.printLine({LineKind::Header, 4, 4}, limits_);
        writer.skipLine();
        writer.printText(LineKind::Header, 6, headerTemplate(layout_, 5));
        writer.printText(LineKind::Header, 7, headerTemplate(layout_, 6));
        writer.printText(LineKind::Header, 8, headerTemplate(layout_, 7));
    }

private:
    const ReportLayout& layout_;
    const std::string subtitle_;  // the same on every page
    const TaxTable* table_ = nullptr;
    // The field texts, kept with their room from page to page.
    FieldValues basis_;
    FieldValues limits_;
};

// The report's masks, read once.
const AmountMask kBracketAmount{kBracketAmountMask};
const AmountMask kTableAmount{kTableAmountMask};
const AmountMask kBasisPercent{kBasisPercentMask};
const AmountMask kPercentV26{kPercentMaskV26};
const AmountMask kPercentV25{kPercentMaskV25};

// Bracket k's fields with its percentage on the scale of version, into
// values (whose texts keep their room from line to line). After bracket
// k - 1's line (afterLast) values holds its "not over", which is this
// line's "over".
void fillBracketValues(FieldValues& values, const TaxTable& table, int k, int32_t percent, TaxFileVersion version,
                       bool afterLast = false) {
    const TaxBracket& bracket = table.brackets[k];
    if (afterLast) {
        values[1].swap(values[2]);
    } else {
        kBracketAmount.formatInto(values[1], k == 1 ? 0 : table.brackets[k - 1].notOver);
    }
    kBracketAmount.formatInto(values[2], bracket.notOver);
    kBracketAmount.formatInto(values[3], bracket.baseAmount);
    (version == TaxFileVersion::V26 ? kPercentV26 : kPercentV25).formatInto(values[4], percent);
    values[5] = values[1];
}

// The percentage of bracket k as the report shows it: the catalogue's have
// 5 decimals; a legacy company's 3, as installing the table would make them.
int32_t shownPercent(const TaxTable& table, int k, TaxFileVersion version) {
    const int32_t percent = table.brackets[k].percent;
    return version == TaxFileVersion::V26 ? percent : rescalePercent(percent);
}

std::string_view lineOf(const std::vector<std::string>& lines, size_t n) {
    return n >= 1 && n <= lines.size() ? std::string_view(lines[n - 1]) : std::string_view();
}

void fillLimitsLineValues(FieldValues& values, const TaxTable& table) {
    kTableAmount.formatInto(values[1], table.limit);
    kTableAmount.formatInto(values[2], table.standardDeduction);
    kTableAmount.formatInto(values[3], table.exemption);
    kTableAmount.formatInto(values[4], table.credit);
}

// One table: a new page with its header, then its brackets up to the one
// that is not bounded.
void printTable(ReportWriter& writer, TablePageHeader& header, const TaxTable& table, TaxFileVersion version) {
    header.setTable(table);
    writer.newPage();
    FieldValues values;
    for (int k = 1; k <= kMaxBrackets; ++k) {
        fillBracketValues(values, table, k, shownPercent(table, k, version), version, k > 1);
        writer.printLineKept({LineKind::Detail, 1, 5}, values, kMaxBrackets + 1 - k);
        if (table.brackets[k].notOver == kNoUpperBound) break;
    }
}

}  // namespace

FieldValues basisLineValues(const TaxTable& table) {
    FieldValues values;
    values[1] = std::string(wageBasisText(upperCase(trimBlanks(table.wageBasis))));
    kBasisPercent.formatInto(values[2], table.basisPercent);
    values[3] = trimBlanks(table.amountType) == "1" ? "%" : "$";
    return values;
}

FieldValues limitsLineValues(const TaxTable& table) {
    FieldValues values;
    fillLimitsLineValues(values, table);
    return values;
}

std::string_view percentMask(TaxFileVersion version) {
    return version == TaxFileVersion::V26 ? kPercentMaskV26 : kPercentMaskV25;
}

bool loadTaxTableLayout(const TaxState& p, ReportLayout& layout) {
    layout = ReportLayout{};
    const std::optional<DataCursor> section = sectionCursor(p, kReportLayoutLabel);
    return section && loadReportLayout(layout, catalogueData(p), section->position());
}

std::string_view headerTemplate(const ReportLayout& layout, size_t n) { return lineOf(layout.headerLines, n); }
std::string_view detailTemplate(const ReportLayout& layout, size_t n) { return lineOf(layout.detailLines, n); }

FieldValues storedBracketLineValues(const TaxTable& table, int k, TaxFileVersion version) {
    FieldValues values;
    if (k >= 1 && k <= kMaxBrackets) fillBracketValues(values, table, k, table.brackets[k].percent, version);
    return values;
}

FieldValues bracketLineValues(const TaxTable& table, int k, TaxFileVersion version) {
    FieldValues values;
    if (k >= 1 && k <= kMaxBrackets) fillBracketValues(values, table, k, shownPercent(table, k, version), version);
    return values;
}

int printTaxTables(const TaxState& state, ReportWriter& writer, const ReportLayout& layout, const TableRange& range) {
    TablePageHeader header(layout);
    writer.setPageHeader(&header);
    const TaxFileVersion version = state.taxSet.version;
    int printed = 0;
    TaxTable table;
    if (!range.allTables()) {
        // The catalogue list in its order; its entries all come from the data,
        // so a code that is not found is only skipped.
        for (const std::string& entry : state.catalogue.list) {
            const std::string code = upperCase(tableCodeOf(entry));
            if (trimBlanks(code) == kEndOfTables) break;
            if (!tableInRange(code, range.fromCode, range.toCode)) continue;
            if (writer.job().cancelled) break;
            const TableFind find = findBuiltInTable(state, code, "");
            if (!find.found()) continue;
            readBuiltInTable(state, find.table, table);
            ++printed;
            printTable(writer, header, table, version);
        }
    } else {
        for (size_t at = firstStateTable(state);;) {
            at = readBuiltInTable(state, at, table);
            if (trimBlanks(table.name) == kEndOfTables || writer.job().cancelled) break;
            ++printed;
            printTable(writer, header, table, version);
        }
    }
    writer.setPageHeader(nullptr);
    return printed;
}

bool tableInRange(std::string_view code, std::string_view fromCode, std::string_view toCode) {
    constexpr size_t kCodeLength = 4;
    const std::string_view from = fromCode.substr(0, std::min(fromCode.size(), kCodeLength));
    const std::string_view to = toCode.substr(0, std::min(toCode.size(), kCodeLength));
    return !(code < from) && !(code > to);
}

}  // namespace qlp
