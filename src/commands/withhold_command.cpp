#include "commands/withhold_command.h"

#include <sstream>

#include "base/amount_format.h"
#include "base/text_helpers.h"
#include "commands/catalogue_age.h"
#include "commands/decimal_input.h"
#include "commands/table_text.h"
#include "commands/withhold_work.h"
#include "platform/command_line.h"

namespace qlp {

namespace {

// An amount of money; "" or the usage error.
std::string takeMoney(std::string_view name, std::string_view value, std::optional<int64_t>& into) {
    into = parseDecimal(value, 2);
    if (!into || *into < 0 || *into > kMostInputAmount)
        return std::string(name) + " takes an amount from 0 to 999999.99 (at most two decimals), not '" +
               shownInput(value) + "'";
    return "";
}

std::string takeFlag(std::string_view name, std::string_view value, bool& into) {
    const std::string text = upperCase(trimBlanks(value));
    // A flag of the command line comes with no value.
    if (value.empty() || text == "YES" || text == "Y" || text == "1" || text == "X" || text == "TRUE") {
        into = true;
        return "";
    }
    if (text == "NO" || text == "N" || text == "0" || text == "FALSE") {
        into = false;
        return "";
    }
    return std::string(name) + " takes yes or no, not '" + shownInput(value) + "'";
}

}  // namespace

std::string shownInput(std::string_view text) {
    std::string shown(text);
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    return shown;
}

std::string takeWithholdOption(std::string_view name, std::string_view value, WithholdOptions& o) {
    if (name == "--wage") {
        std::optional<int64_t> wage;
        std::string error = takeMoney(name, value, wage);
        o.wage = wage.value_or(0);
        o.wageGiven = true;
        return error;
    }
    if (name == "--federal") return takeMoney(name, value, o.federal);
    if (name == "--fica") return takeMoney(name, value, o.fica);
    if (name == "--state") return takeMoney(name, value, o.state);
    if (name == "--credits") return takeMoney(name, value, o.credits);
    if (name == "--other-income") return takeMoney(name, value, o.otherIncome);
    if (name == "--deductions") return takeMoney(name, value, o.deductions);
    if (name == "--extra") return takeMoney(name, value, o.extra);
    if (name == "--year-to-date") return takeMoney(name, value, o.yearToDate);
    if (name == "--period") {
        if (const std::optional<PayPeriod> period = payPeriodNamed(value)) {
            o.period = *period;
            return "";
        }
        return "--period takes " + payPeriodNames() + ", not '" + shownInput(value) + "'";
    }
    if (name == "--allowances" || name == "--second-allowances") {
        if (const std::optional<int64_t> n = parseDecimal(value, 0); n && *n >= 0 && *n <= 99) {
            (name == "--allowances" ? o.allowances : o.secondAllowances) = static_cast<int>(*n);
            return "";
        }
        return std::string(name) + " takes a number from 0 to 99, not '" + shownInput(value) + "'";
    }
    if (name == "--status") {
        const std::string text = upperCase(trimBlanks(value));
        if (o.status == FilingStatus::Married && text != "MARRIED")
            return "--married and --status " + shownInput(value) + " disagree";
        if (text == "SINGLE")
            o.status = FilingStatus::Single;
        else if (text == "MARRIED")
            o.status = FilingStatus::Married;
        else if (text == "HEAD")
            o.status = FilingStatus::Head;
        else
            return "--status takes single, married or head, not '" + shownInput(value) + "'";
        return "";
    }
    if (name == "--married") {
        if (o.status && *o.status != FilingStatus::Married)
            return "--married and --status " + std::string(filingStatusName(*o.status)) + " disagree";
        o.status = FilingStatus::Married;
        return "";
    }
    if (name == "--w4") {
        if (trimBlanks(value) == "2019" || trimBlanks(value) == "2020") {
            o.w4 = trimBlanks(value) == "2019" ? 2019 : 2020;
            return "";
        }
        return "--w4 takes 2019 (a Form W-4 of 2019 or earlier) or 2020 (of 2020 or later), not '" + shownInput(value) +
               "'";
    }
    if (name == "--step2") return takeFlag(name, value, o.step2);
    return std::string(name) + " is no option of --withhold";
}

int runWithhold(const WithholdOptions& o, std::ostream& out, std::ostream& err, CatalogueSource catalogue) {
    WithholdSource source;
    WithholdPlan plan;
    WithholdOutcome outcome;
    // Nothing is printed unless the whole example can be worked.
    std::ostringstream steps;
    WithholdError error;
    if (!o.wageGiven) error = {2, "--withhold needs --wage AMOUNT, e.g. --wage 500.00"};
    if (!error) error = openWithholdSource(o, catalogue, source);
    if (!error) error = planWithhold(source, o, plan);
    if (!error) error = checkInputs(plan, o);
    if (!error) {
        const std::string title = plan.table.fica ? std::string("FICA block") : printableText(plan.table.table.name);
        steps << title << " (" << plan.table.where << ")\n";
        if (!source.fromFile) steps << "Tables of " << catalogueAgeText(catalogue) << ".\n";
        steps << "A check of the table, not a payroll: the payroll programs of the package are what withhold.\n";
        error = workPlan(source, plan, o, outcome, &steps);
    }
    if (error) {
        err << (error.status == 2 ? usageText(error.message) : "qlptax: " + error.message + "\n");
        return error.status;
    }
    steps << "WITHHELD: " << decimalText(outcome.withheld, 2) << " " << periodName(o.period) << '\n';
    out << steps.str();
    if (const std::string older = olderTablesWarning(catalogue, currentYear()); !older.empty() && !source.fromFile)
        err << older << '\n';
    return 0;
}

std::string_view withholdHelpText() {
    return "  --withhold TABLE --wage AMOUNT [--period daily|weekly|biweekly|semimonthly|\n"
           "             monthly|quarterly|annual] [--allowances N] [--second-allowances N]\n"
           "             [--status single|married|head] [--w4 2019|2020] [--step2]\n"
           "             [--credits A] [--other-income A] [--deductions A] [--extra A]\n"
           "             [FILE]\n"
           "                      what a table (a slot, code or key of FILE; a code,\n"
           "                      key or jurisdiction of the catalogue; FICA with\n"
           "                      --year-to-date A) withholds from a wage, step by\n"
           "                      step, e.g. qlptax --withhold FD --status married\n"
           "                      --wage 500 --period weekly (a check of the table:\n"
           "                      the package's payroll programs are what withhold);\n"
           "                      --federal, --fica, --state AMOUNT give the amount a\n"
           "                      wage basis needs per period; --second-allowances N\n"
           "                      the allowances of a table's second kind\n"
           "  --withhold-file EMPLOYEES.csv [--output RESULTS.csv] [FILE]\n"
           "                      the same for every row of a register (columns id,\n"
           "                      table, wage, period and the options' names)\n";
}

}  // namespace qlp
