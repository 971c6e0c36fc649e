// The printed steps of a withholding: each line shows the figures it was
// computed from and the figure it gives, exactly, so that a reader who
// redoes a line gets the same result.
#include <algorithm>

#include "base/amount_format.h"
#include "base/text_helpers.h"
#include "taxdata/withholding.h"

namespace qlp {

namespace {

std::string money(int64_t cents) { return decimalText(cents, 2); }

// An exact amount in cents times full (a power of ten) as a decimal text:
// all the decimals it has, at least the two of the cents.
std::string exactMoney(int64_t value, int64_t full) {
    int decimals = 2;
    for (int64_t scale = full; scale > 1; scale /= 10) ++decimals;
    std::string text = decimalText(value, decimals);
    const size_t point = text.find('.');
    while (text.size() > point + 3 && text.back() == '0') text.pop_back();
    return text;
}

std::string_view amountName(BasisAmount amount) {
    switch (amount) {
    case BasisAmount::Federal: return "federal";
    case BasisAmount::Fica: return "FICA";
    case BasisAmount::State: return "state";
    case BasisAmount::None: break;
    }
    return "";
}

std::string basisLine(const WithholdingInput& in, const WithholdingFigures& f) {
    const TaxTable& t = *in.table;
    const std::string text = "wage basis " + std::string(wageBasisText(trimBlanks(t.wageBasis)));
    if (f.basisPlain) return text + ": the annual wage, " + money(f.annualWage);
    const bool current = in.version == TaxFileVersion::V26;
    std::string how = (f.basisKind == BasisAmount::None ? std::string("the annual wage ")
                                                        : std::string(amountName(f.basisKind)) + " amount ") +
                      money(f.basisAmount);
    if (current && t.basisPercent != 0)
        how += ", PERCENTAGE OF BASIS " + decimalText(t.basisPercent, 5) +
               " % of it (taken as the share used): " + money(f.basisShared);
    if (current && t.limit > 0 && f.basisShared > t.limit)
        how += ", LIMIT " + money(t.limit) + " (taken as the most used): " + money(f.basisLimited);
    else if (current && t.limit > 0)
        how += ", within the LIMIT " + money(t.limit) + " (taken as the most used)";
    return text + ": " + how +
           (f.basisNet ? "; " + money(f.annualWage) + " - " + money(f.basisLimited) + " = " + money(f.basis)
                       : "; the basis is " + money(f.basis));
}

}  // namespace

std::vector<std::string> withholdingSteps(const WithholdingInput& in, const WithholdingFigures& f) {
    const TaxTable& t = *in.table;
    const std::string period(periodName(in.period));
    std::vector<std::string> steps;
    steps.push_back("wage made annual: " + money(std::clamp<int64_t>(in.wage, 0, kMostInputAmount)) + " " + period +
                    " x " + std::to_string(f.periods) + " = " + money(f.annualWage));
    steps.push_back(basisLine(in, f));
    if (in.form2020) {
        steps.push_back("plus Step 4(a) other income " + money(f.income - f.basis) + " a year: " + money(f.basis) +
                        " + " + money(f.income - f.basis) + " = " + money(f.income));
        const int64_t deductions = std::clamp<int64_t>(in.deductions, 0, kMostInputAmount);
        steps.push_back("less Step 4(b) deductions " + money(deductions) + " and STD DED " +
                        money(t.standardDeduction) + " = " + money(deductions + t.standardDeduction) +
                        ", not below zero: " + money(f.beforeSecond));
    } else {
        steps.push_back("less STD DED " + money(t.standardDeduction) + " and " +
                        std::to_string(std::clamp(in.allowances, 0, 99)) + " x EXEMP " + money(t.exemption) + " = " +
                        money(f.allowances) + ", not below zero: " + money(f.beforeSecond));
    }
    if (in.secondAllowance)
        steps.push_back("less " + std::to_string(std::clamp(in.secondAllowances, 0, 99)) + " x SECOND ALLOWANCE " +
                        money(*in.secondAllowance) + " = " + money(f.secondAllowances) +
                        ", not below zero: " + money(f.taxable));
    const TaxBracket& b = t.brackets[f.bracket];
    steps.push_back("bracket " + std::to_string(f.bracket) + ": over " + money(f.lower) +
                    (b.notOver == kNoUpperBound ? " with no upper bound" : " but not over " + money(b.notOver)));
    const int decimals = in.version == TaxFileVersion::V26 ? 5 : 3;
    steps.push_back(money(b.baseAmount) + " + " + decimalText(b.percent, decimals) + " % of (" + money(f.taxable) +
                    " - " + money(f.lower) + ") = " + money(b.baseAmount) + " + " + exactMoney(f.bracketShare, f.full) +
                    " = " + exactMoney(f.tax, f.full) + " a year");
    steps.push_back("less CREDIT " + money(t.credit) + ", not below zero: " + exactMoney(f.afterCredit, f.full) +
                    " a year");
    if (in.allowanceCredit)
        steps.push_back("less " + std::to_string(std::clamp(in.allowances, 0, 99)) + " x ALLOWANCE CREDIT " +
                        money(*in.allowanceCredit) + " = " + money(f.allowanceCredit) +
                        " a year, not below zero: " + exactMoney(f.afterAllowanceCredit, f.full) + " a year");
    if (in.form2020)
        steps.push_back("less Step 3 credits " + money(std::clamp<int64_t>(in.credits, 0, kMostInputAmount)) +
                        " a year, not below zero: " + exactMoney(f.afterCredits, f.full) + " a year");
    steps.push_back("made " + period + ": " + exactMoney(f.afterCredits, f.full) + " / " + std::to_string(f.periods) +
                    (in.roundDollar ? ", rounded to the whole dollar = " : ", rounded to the cent = ") +
                    money(f.perPeriod));
    if (in.form2020)
        steps.push_back("plus Step 4(c) extra withholding " + money(f.withheld - f.perPeriod) + " a period: " +
                        money(f.perPeriod) + " + " + money(f.withheld - f.perPeriod) + " = " + money(f.withheld));
    if (trimBlanks(t.amountType) == "1")
        steps.push_back("TYPE % (percent): the brackets were used as for a $ table; the type is shown, not applied");
    return steps;
}

std::vector<std::string> ficaSteps(const FicaInput& in, const FicaFigures& f) {
    const TaxTableSet& s = *in.set;
    const int64_t before = std::clamp<int64_t>(in.yearToDate, 0, kMostInputAmount * 260);
    const std::string wage = money(std::clamp<int64_t>(in.wage, 0, kMostInputAmount));
    const std::string paid = "; " + money(before) + " paid earlier in the year";
    // "RATE 1 x % of the part of WAGE under the LIMIT L: W = A"
    const auto line = [&](const std::string& what, int32_t rate, const char* limitName, int32_t limit, int64_t part,
                          int64_t amount) {
        const std::string base = limit == kNoUpperBound ? std::string(" (no limit)")
                                                        : " under the " + std::string(limitName) + " " + money(limit);
        return what + " " + decimalText(rate, 3) + " % of the part of " + wage + base + paid + ": " + money(part) +
               " x " + decimalText(rate, 3) + " % = " + money(amount);
    };
    std::vector<std::string> steps;
    if (f.separate) {
        steps.push_back(line("social security: SOC SEC RATE 1", s.socialSecurityRate1, "SOC SEC LIMIT",
                             s.socialSecurityLimit, f.socialWage, f.social));
        steps.push_back(line("medicare: MEDICARE RATE 1", s.medicareRate1, "MEDICARE LIMIT", s.medicareLimit,
                             f.medicareWage, f.medicare));
    } else {
        steps.push_back(line("FICA: FICA RATE 1", s.ficaRate1, "FICA LIMIT", s.ficaLimit, f.socialWage, f.social));
    }
    if (in.additionalRate != 0)
        steps.push_back("additional medicare " + decimalText(in.additionalRate, 3) + " % of the year's wages over " +
                        money(in.additionalOver) + paid + ": " + money(f.additionalWage) + " of " + wage +
                        " over it x " + decimalText(in.additionalRate, 3) + " % = " + money(f.additional));
    std::string sum = money(f.social);
    if (f.separate) sum += " + " + money(f.medicare);
    if (in.additionalRate != 0) sum += " + " + money(f.additional);
    steps.push_back("together: " + sum + " = " + money(f.withheld));
    return steps;
}

}  // namespace qlp
