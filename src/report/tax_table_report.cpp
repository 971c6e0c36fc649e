#include "report/tax_table_report.h"

#include "base/amount_format.h"
#include "base/text_helpers.h"
#include "report/print_options.h"
#include "report/report_writer.h"
#include "screen/screen_helpers.h"
#include "taxdata/builtin_data.h"
#include "taxdata/catalogue.h"
#include "widgets/report_viewer.h"
#include "widgets/ui.h"

namespace qlp {

namespace {

constexpr int kTitleWidth = 79;

// The table being printed; the page header reads it.
struct ReportRun {
    TaxTable table;
};

void printText(Ui& p, int line, const std::string& text) {
    FieldValues& values = p.printing.fieldValues;
    values[1] = text;
    int count = 0;
    printLine(p, "HDR", line, count, values);
}

void printSkip(Ui& p) {
    int line = 0;
    int count = 0;
    printLine(p, "SKIP", line, count, p.printing.fieldValues);
}

void printFields(Ui& p, int line, const FieldValues& fields, int count) {
    FieldValues& values = p.printing.fieldValues;
    values = fields;
    printLine(p, "HDR", line, count, values);
}

std::string headerText(const Ui& p, size_t n) { return std::string(headerTemplate(p.printing.layout, n)); }

// Bracket k's fields with its percentage on the scale of version.
FieldValues bracketValues(const TaxTable& table, int k, int32_t percent, TaxFileVersion version) {
    FieldValues values;
    const TaxBracket& bracket = table.brackets[k];
    const int32_t over = k == 1 ? 0 : table.brackets[k - 1].notOver;
    values[1] = formatAmount(over, 2, kBracketAmountMask);
    values[2] = formatAmount(bracket.notOver, 2, kBracketAmountMask);
    values[3] = formatAmount(bracket.baseAmount, 2, kBracketAmountMask);
    values[4] = formatAmount(percent, version == TaxFileVersion::V26 ? 5 : 3, percentMask(version));
    values[5] = values[1];
    return values;
}

std::string_view lineOf(const std::vector<std::string>& lines, size_t n) {
    return n >= 1 && n <= lines.size() ? std::string_view(lines[n - 1]) : std::string_view();
}

void printPageHeader(Ui& p, const ReportRun& run) {
    printText(p, 1, centreText(run.table.name, kTitleWidth));
    printText(p, 2, centreText(headerText(p, 2), kTitleWidth));
    printSkip(p);
    printFields(p, 3, basisLineValues(run.table), 3);
    printFields(p, 4, limitsLineValues(run.table), 4);
    printSkip(p);
    printText(p, 6, headerText(p, 5));
    printText(p, 7, headerText(p, 6));
    printText(p, 8, headerText(p, 7));
    ++p.printing.job.pageNumber;
}

// One table: a new page with its header, then its brackets up to the one
// that is not bounded.
void printTable(Ui& p, ReportRun& run, const TaxTable& table) {
    run.table = table;
    newPage(p);
    for (int k = 1; k <= kMaxBrackets; ++k) {
        FieldValues& values = p.printing.fieldValues;
        values = bracketLineValues(table, k, p.taxSet.version);
        int line = 1;
        int count = 5;
        printLineKept(p, "DET", line, count, values, kMaxBrackets + 1 - k);
        if (table.brackets[k].notOver == kNoUpperBound) break;
    }
}

}  // namespace

FieldValues basisLineValues(const TaxTable& table) {
    FieldValues values;
    values[1] = std::string(wageBasisText(upperCase(trimBlanks(table.wageBasis))));
    values[2] = formatAmount(table.basisPercent, 5, kBasisPercentMask);
    values[3] = trimBlanks(table.amountType) == "1" ? "%" : "$";
    return values;
}

FieldValues limitsLineValues(const TaxTable& table) {
    FieldValues values;
    values[1] = formatAmount(table.limit, 2, kTableAmountMask);
    values[2] = formatAmount(table.standardDeduction, 2, kTableAmountMask);
    values[3] = formatAmount(table.exemption, 2, kTableAmountMask);
    values[4] = formatAmount(table.credit, 2, kTableAmountMask);
    return values;
}

std::string_view percentMask(TaxFileVersion version) {
    return version == TaxFileVersion::V26 ? kPercentMaskV26 : kPercentMaskV25;
}

bool loadTaxTableLayout(TaxState& p, ReportLayout& layout) {
    layout = ReportLayout{};
    return positionOnSection(p, kReportLayoutLabel) && loadReportLayout(layout, catalogueData(p), p.catalogue.readPosition);
}

std::string_view headerTemplate(const ReportLayout& layout, size_t n) { return lineOf(layout.headerLines, n); }
std::string_view detailTemplate(const ReportLayout& layout, size_t n) { return lineOf(layout.detailLines, n); }

FieldValues storedBracketLineValues(const TaxTable& table, int k, TaxFileVersion version) {
    if (k < 1 || k > kMaxBrackets) return {};
    return bracketValues(table, k, table.brackets[k].percent, version);
}

FieldValues bracketLineValues(const TaxTable& table, int k, TaxFileVersion version) {
    if (k < 1 || k > kMaxBrackets) return {};
    // The catalogue's percentages have 5 decimals; a legacy company's 3, as
    // installing the table would make them.
    const int32_t percent = table.brackets[k].percent;
    return bracketValues(table, k, version == TaxFileVersion::V26 ? percent : rescalePercent(percent), version);
}

TaxTableReportResult printTaxTableReport(Ui& p, const PrintSelections& selections) {
    TaxTableReportResult result;
    ReportLayout layout;
    loadTaxTableLayout(p, layout);

    const ReportDestination where = selections.toFile ? ReportDestination::file(selections.deviceName)
                                    : selections.destination == 0 ? ReportDestination::screen()
                                                                  : ReportDestination::printerNumber(selections.destination);
    showPrompt(p.console, where.printer == 0 && where.fileName.empty() ? "Generating report - Please wait.  Press ESC to cancel."
                                                               : "Printing report.  Press F10 to cancel printing.");
    ReportRun run;
    if (beginReport(p, where, std::move(layout), [&run](Ui& q) { printPageHeader(q, run); }, 2) == PrintStatus::Cancelled) {
        std::string none;
        endReport(p, none);
        result.cancelled = true;
        return result;
    }

    TaxTable table;
    if (!selections.allTables()) {
        // The catalogue list in its order; its entries all come from the data,
        // so a code that is not found is only skipped.
        for (const std::string& entry : p.catalogue.list) {
            const std::string code = upperCase(tableCodeOf(entry));
            if (trimBlanks(code) == kEndOfTables) break;
            if (!tableInRange(code, selections.fromCode, selections.toCode)) continue;
            if (p.printing.job.cancelled) break;
            if (findBuiltInTable(p, code, "") != kTableFound) continue;
            loadBuiltInTable(p, table);
            ++result.tablesPrinted;
            printTable(p, run, table);
        }
    } else {
        positionOnFirstStateTable(p);
        for (;;) {
            loadBuiltInTable(p, table);
            if (trimBlanks(table.name) == kEndOfTables || p.printing.job.cancelled) break;
            ++result.tablesPrinted;
            printTable(p, run, table);
        }
    }

    std::string browseFile;
    endReport(p, browseFile);
    result.cancelled = p.printing.job.cancelled;
    if (where.printer == 0 && where.fileName.empty() && result.tablesPrinted > 0 && !browseFile.empty())
        result.viewed = viewReport(p, browseFile, "TAX TABLE", false);
    return result;
}

}  // namespace qlp
