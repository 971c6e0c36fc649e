#include "commands/withhold_work.h"

#include "base/amount_format.h"
#include "base/text_helpers.h"
#include "commands/table_text.h"

namespace qlp {

namespace {

WithholdError usage(std::string message) { return {2, std::move(message)}; }

std::string codeOf(const TaxTable& table) { return std::string(fullTableCode(table.name)); }

// The table cannot be worked: the table and the field.
WithholdError unworkable(const std::string& what, const std::string& why) {
    return {1, what + ": " + why + "; the table cannot be worked"};
}

void printSteps(std::ostream& out, const std::vector<std::string>& steps, const std::string& indent) {
    int n = 0;
    for (const std::string& step : steps) out << indent << ++n << ". " << step << '\n';
}

WithholdingInput inputOf(const ChosenTable& chosen, const WithholdOptions& o, bool form2020) {
    WithholdingInput in;
    in.table = &chosen.table;
    in.version = chosen.version;
    in.wage = o.wage;
    in.period = o.period;
    in.allowances = form2020 && chosen.facts.federal ? 0 : o.allowances.value_or(0);
    in.form2020 = form2020 && chosen.facts.federal;
    in.otherIncome = o.otherIncome.value_or(0);
    in.deductions = o.deductions.value_or(0);
    in.credits = o.credits.value_or(0);
    in.extra = o.extra.value_or(0);
    in.roundDollar = chosen.facts.roundDollar;
    in.secondAllowance = chosen.facts.secondAllowance;
    in.secondAllowances = o.secondAllowances.value_or(0);
    in.allowanceCredit = chosen.facts.allowanceCredit;
    in.checked = true;  // by the plan
    return in;
}

// The federal amount of the year from the plan's federal table: what it
// withholds a year, with the extra withholding of every period.
WithholdError federalAmount(const WithholdPlan& plan, const WithholdOptions& o, int64_t& annual, std::ostream* out) {
    if (!plan.federalProblem.empty()) return unworkable("table " + codeOf(plan.federal.table), plan.federalProblem);
    const WithholdingInput in = inputOf(plan.federal, o, plan.form2020);
    WithholdingFigures f;
    std::string why;
    computeWithholding(in, f, why);
    const int64_t extra = f.withheld - f.perPeriod;
    annual = f.annual + extra * f.periods;
    if (out) {
        *out << "  federal amount, from " << printableText(plan.federal.table.name) << ":\n";
        printSteps(*out, withholdingSteps(in, f), "    ");
        *out << "  federal amount: " << decimalText(f.annual, 2);
        if (extra != 0) *out << " + " << decimalText(extra, 2) << " x " << f.periods << " = " << decimalText(annual, 2);
        *out << " a year\n";
    }
    return {};
}

// The annual amount a basis needs, printed as its own step: given per period
// by an option, or worked out from the same tables.
WithholdError basisAmount(const WithholdSource& source, const WithholdPlan& plan, const WithholdOptions& o,
                          BasisAmount kind, WithholdOutcome& outcome, std::ostream* out) {
    int64_t annual = 0;
    const int periods = periodsPerYear(o.period);
    const std::optional<int64_t>& given = kind == BasisAmount::Federal ? o.federal
                                          : kind == BasisAmount::Fica  ? o.fica
                                                                       : o.state;
    std::optional<int64_t>& used = kind == BasisAmount::Federal ? outcome.federal
                                   : kind == BasisAmount::Fica  ? outcome.fica
                                                                : outcome.state;
    const char* name = kind == BasisAmount::Federal ? "federal" : kind == BasisAmount::Fica ? "FICA" : "state";
    if (given) {
        annual = *given * periods;
        if (out)
            *out << "  " << name << " amount, as given: " << decimalText(*given, 2) << " x " << periods << " = "
                 << decimalText(annual, 2) << " a year\n";
    } else if (kind == BasisAmount::State) {
        return {1, "the table's wage basis needs the state amount: give it with --state AMOUNT"};
    } else if (kind == BasisAmount::Fica) {
        if (const std::string why = checkWorkableFica(source.set); !why.empty())
            return unworkable(std::string("the FICA block of ") + (source.fromFile ? "the file" : "the catalogue"),
                              why);
        std::string step;
        annual = annualFica(source.set, o.wage * periods, step);
        if (out) *out << "  " << step << " a year\n";
    } else if (WithholdError error = federalAmount(plan, o, annual, out)) {
        return error;
    }
    used = annual;
    return {};
}

WithholdError workFica(const WithholdSource& source, const WithholdOptions& o, WithholdOutcome& outcome,
                       std::ostream* out) {
    const FicaInput in{.set = &source.set,
                       .wage = o.wage,
                       .period = o.period,
                       .yearToDate = o.yearToDate.value_or(0),
                       .additionalRate = source.additionalMedicareRate,
                       .additionalOver = source.additionalMedicareOver};
    FicaFigures f;
    std::string why;
    if (!computeFica(in, f, why))
        return unworkable(std::string("the FICA block of ") + (source.fromFile ? "the file" : "the catalogue"), why);
    outcome.withheld = f.withheld;
    if (out) printSteps(*out, ficaSteps(in, f), "");
    return {};
}

}  // namespace

WithholdError planWithhold(const WithholdSource& source, const WithholdOptions& o, WithholdPlan& plan) {
    plan = WithholdPlan{};
    if (WithholdError error = chooseTable(source, o, plan.table)) return error;
    if (plan.table.fica) {
        plan.code = "FICA";
        return {};
    }
    const TableFacts& facts = plan.table.facts;
    // Also a federal table whose basis is the federal amount (no table of
    // the catalogue has one, a file may): the federal table of the options.
    plan.needsFederalTable = basisAmountOf(plan.table.table.wageBasis) == BasisAmount::Federal && !o.federal;
    if (plan.needsFederalTable)
        if (WithholdError error = chooseFederalTable(source, o, plan.federal)) return error;
    plan.form2020 = facts.federal ? facts.form == 2020 : plan.needsFederalTable && plan.federal.facts.form == 2020;
    plan.code = codeOf(plan.table.table);
    plan.tableProblem = checkWorkable(plan.table.table, plan.table.version);
    if (plan.needsFederalTable) plan.federalProblem = checkWorkable(plan.federal.table, plan.federal.version);
    return {};
}

WithholdError checkInputs(const WithholdPlan& plan, const WithholdOptions& o) {
    const struct {
        const char* name;
        bool given;
    } form2020[] = {{"--credits", o.credits.has_value()},
                    {"--other-income", o.otherIncome.has_value()},
                    {"--deductions", o.deductions.has_value()},
                    {"--extra", o.extra.has_value()}};
    if (plan.table.fica) {
        const struct {
            const char* name;
            bool given;
        } others[] = {{"--allowances", o.allowances.has_value()},
                      {"--second-allowances", o.secondAllowances.has_value()},
                      {"--status", o.status.has_value()},
                      {"--w4", o.w4.has_value()},
                      {"--step2", o.step2},
                      {"--federal", o.federal.has_value()},
                      {"--fica", o.fica.has_value()},
                      {"--state", o.state.has_value()},
                      {"--company-version", o.companyVersion.has_value()}};
        for (const auto& input : form2020)
            if (input.given) return usage(std::string(input.name) + " does not apply to the FICA block");
        for (const auto& input : others)
            if (input.given) return usage(std::string(input.name) + " does not apply to the FICA block");
        return {};
    }
    if (o.yearToDate) return usage("--year-to-date goes with --withhold FICA");
    if (o.secondAllowances && !plan.table.facts.secondAllowance)
        return usage("--second-allowances goes with a table that has a second kind of allowance; " + plan.code +
                     " has none");
    const std::string code = codeOf(plan.table.facts.federal ? plan.table.table : plan.federal.table);
    if (!plan.form2020) {
        for (const auto& input : form2020)
            if (input.given)
                return usage(std::string(input.name) + " goes with a Form W-4 of 2020 or later" +
                             (plan.table.facts.federal || plan.needsFederalTable
                                  ? "; " + code + " serves one of 2019 or earlier"
                                  : "; the table needs no federal amount"));
    } else if (plan.table.facts.federal && o.allowances) {
        return usage("--allowances goes with a Form W-4 of 2019 or earlier; " + code + " serves one of 2020 or later");
    }
    return {};
}

WithholdError workPlan(const WithholdSource& source, const WithholdPlan& plan, const WithholdOptions& o,
                       WithholdOutcome& outcome, std::ostream* out) {
    outcome = WithholdOutcome{};
    if (plan.table.fica) return workFica(source, o, outcome, out);
    WithholdingInput input = inputOf(plan.table, o, plan.form2020);
    if (const BasisAmount kind = basisAmountOf(plan.table.table.wageBasis); kind != BasisAmount::None) {
        if (WithholdError error = basisAmount(source, plan, o, kind, outcome, out)) return error;
        input.basisAmount = kind == BasisAmount::Federal ? outcome.federal.value_or(0)
                            : kind == BasisAmount::Fica  ? outcome.fica.value_or(0)
                                                         : outcome.state.value_or(0);
    }
    if (!plan.tableProblem.empty()) return unworkable("table " + codeOf(plan.table.table), plan.tableProblem);
    WithholdingFigures f;
    std::string why;
    computeWithholding(input, f, why);
    outcome.withheld = f.withheld;
    if (out) printSteps(*out, withholdingSteps(input, f), "");
    return {};
}

}  // namespace qlp
