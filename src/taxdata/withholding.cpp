#include "taxdata/withholding.h"

#include <algorithm>
#include <array>

#include "base/amount_format.h"
#include "base/text_helpers.h"

namespace qlp {

namespace {

struct PeriodInfo {
    PayPeriod period;
    std::string_view name;
    int perYear;
};
// A daily or miscellaneous period: 260 a year, as the IRS tables count one.
constexpr std::array<PeriodInfo, 7> kPeriods = {{{PayPeriod::Daily, "daily", 260},
                                                 {PayPeriod::Weekly, "weekly", 52},
                                                 {PayPeriod::Biweekly, "biweekly", 26},
                                                 {PayPeriod::Semimonthly, "semimonthly", 24},
                                                 {PayPeriod::Monthly, "monthly", 12},
                                                 {PayPeriod::Quarterly, "quarterly", 4},
                                                 {PayPeriod::Annual, "annual", 1}}};

const PeriodInfo& infoOf(PayPeriod period) {
    return *std::find_if(kPeriods.begin(), kPeriods.end(), [&](const PeriodInfo& p) { return p.period == period; });
}

// value / denominator, rounded half up (value not below zero).
int64_t roundedQuotient(int64_t value, int64_t denominator) { return (value * 2 + denominator) / (2 * denominator); }

// value * numerator / denominator, rounded half up (all non-negative).
int64_t scaled(int64_t value, int64_t numerator, int64_t denominator) {
    return roundedQuotient(value * numerator, denominator);
}

// 100 % on the table's percentage scale.
int64_t fullPercent(TaxFileVersion version) { return version == TaxFileVersion::V26 ? 10000000 : 100000; }
int percentDecimals(TaxFileVersion version) { return version == TaxFileVersion::V26 ? 5 : 3; }

int bracketsUsed(const TaxTable& t, TaxFileVersion version) {
    return version == TaxFileVersion::V26 ? bracketsInForce(t) : std::min(bracketsInForce(t), kLegacyBrackets);
}

// The wage basis code without the blanks and tabs around it, without
// making a text (it is asked for every run of a register).
std::string_view basisCode(std::string_view basis) {
    const size_t start = basis.find_first_not_of(" \t");
    if (start == std::string_view::npos) return {};
    return basis.substr(start, basis.find_last_not_of(" \t") - start + 1);
}

bool netBasis(std::string_view basis) { return basis == "1" || basis == "N" || basis == "2" || basis == "3"; }

// The wage basis step: the amount the deductions come off, from the annual
// wage and the basis amount, with the table's basis percentage and limit.
void basisStep(const WithholdingInput& in, WithholdingFigures& f) {
    const TaxTable& t = *in.table;
    const std::string_view basis = basisCode(t.wageBasis);
    const bool current = in.version == TaxFileVersion::V26;
    f.basisKind = basisAmountOf(basis);
    f.basisPlain = f.basisKind == BasisAmount::None && (!current || (t.basisPercent == 0 && t.limit <= 0));
    if (f.basisPlain) {
        f.basis = f.annualWage;
        return;
    }
    // The gross wage is the amount itself when a share or a limit applies.
    f.basisAmount = std::max<int64_t>(f.basisKind == BasisAmount::None ? f.annualWage : in.basisAmount, 0);
    f.basisShared =
        current && t.basisPercent != 0 ? scaled(f.basisAmount, t.basisPercent, fullPercent(in.version)) : f.basisAmount;
    f.basisLimited = current && t.limit > 0 ? std::min<int64_t>(f.basisShared, t.limit) : f.basisShared;
    f.basisNet = netBasis(basis);
    f.basis = f.basisNet ? std::max<int64_t>(f.annualWage - f.basisLimited, 0) : f.basisLimited;
}

std::string percentText(int64_t percent, TaxFileVersion version) {
    return decimalText(percent, percentDecimals(version)) + " %";
}

}  // namespace

int periodsPerYear(PayPeriod period) { return infoOf(period).perYear; }
std::string_view periodName(PayPeriod period) { return infoOf(period).name; }

std::optional<PayPeriod> payPeriodNamed(std::string_view name) {
    for (const PeriodInfo& p : kPeriods)
        if (p.name == name) return p.period;
    return std::nullopt;
}

std::string payPeriodNames() {
    std::string text;
    for (size_t i = 0; i < kPeriods.size(); ++i)
        text += std::string(i == 0 ? "" : i + 1 == kPeriods.size() ? " or " : ", ") + std::string(kPeriods[i].name);
    return text;
}

BasisAmount basisAmountOf(std::string_view wageBasis) {
    const std::string_view basis = basisCode(wageBasis);
    if (basis == "1" || basis == "N" || basis == "4") return BasisAmount::Federal;
    if (basis == "2" || basis == "5") return BasisAmount::Fica;
    if (basis == "3" || basis == "6") return BasisAmount::State;
    return BasisAmount::None;
}

std::string checkWorkable(const TaxTable& t, TaxFileVersion version) {
    const int64_t full = fullPercent(version);
    const auto money = [](int64_t cents) { return decimalText(cents, 2); };
    if (t.standardDeduction < 0) return "STD DED " + money(t.standardDeduction) + " is below zero";
    if (t.exemption < 0) return "EXEMP " + money(t.exemption) + " is below zero";
    if (t.credit < 0) return "CREDIT " + money(t.credit) + " is below zero";
    if (version == TaxFileVersion::V26 && (t.basisPercent < 0 || t.basisPercent > full))
        return "PERCENTAGE OF BASIS " + percentText(t.basisPercent, version) + " is not within 0 to 100 %";
    const int last = bracketsUsed(t, version);
    int64_t lower = 0;
    for (int k = 1; k <= last; ++k) {
        const TaxBracket& b = t.brackets[k];
        const std::string bracket = "bracket " + std::to_string(k) + " ";
        if (b.percent < 0 || b.percent > full)
            return bracket + "PERCENT " + percentText(b.percent, version) + " is not within 0 to 100 %";
        if (b.baseAmount < 0) return bracket + "BASE AMOUNT " + money(b.baseAmount) + " is below zero";
        if (k < last && b.notOver <= lower)
            return bracket + "NOT OVER " + money(b.notOver) + " is not above the bracket before (" + money(lower) + ")";
        lower = b.notOver;
    }
    return "";
}

bool computeWithholding(const WithholdingInput& in, WithholdingFigures& f, std::string& error) {
    const TaxTable& t = *in.table;
    error = in.checked ? std::string() : checkWorkable(t, in.version);
    if (!error.empty()) return false;
    f = WithholdingFigures{};
    f.periods = periodsPerYear(in.period);
    f.annualWage = std::clamp<int64_t>(in.wage, 0, kMostInputAmount) * f.periods;
    basisStep(in, f);

    const bool form2020 = in.form2020;
    f.income = f.basis + (form2020 ? std::clamp<int64_t>(in.otherIncome, 0, kMostInputAmount) : 0);
    f.allowances = int64_t{std::clamp(in.allowances, 0, 99)} * t.exemption;
    const int64_t deductions = form2020 ? std::clamp<int64_t>(in.deductions, 0, kMostInputAmount) : 0;
    f.beforeSecond = std::max<int64_t>(f.income - t.standardDeduction - f.allowances - deductions, 0);
    if (in.secondAllowance)
        f.secondAllowances =
            int64_t{std::clamp(in.secondAllowances, 0, 99)} * std::max<int64_t>(*in.secondAllowance, 0);
    f.taxable = std::max<int64_t>(f.beforeSecond - f.secondAllowances, 0);

    // The first bracket whose upper bound the taxable amount does not pass;
    // its lower bound is the bound of the bracket before.
    const int last = bracketsUsed(t, in.version);
    f.bracket = last;
    f.lower = 0;
    for (int k = 1; k < last; ++k) {
        if (f.taxable <= t.brackets[k].notOver) {
            f.bracket = k;
            break;
        }
        f.lower = t.brackets[k].notOver;
    }
    const TaxBracket& b = t.brackets[f.bracket];
    f.full = fullPercent(in.version);
    f.excess = std::max<int64_t>(f.taxable - f.lower, 0);
    f.bracketShare = f.excess * b.percent;
    f.tax = int64_t{b.baseAmount} * f.full + f.bracketShare;
    f.afterCredit = std::max<int64_t>(f.tax - int64_t{t.credit} * f.full, 0);
    const int64_t credits = form2020 ? std::clamp<int64_t>(in.credits, 0, kMostInputAmount) : 0;
    if (in.allowanceCredit)
        f.allowanceCredit = int64_t{std::clamp(in.allowances, 0, 99)} * std::max<int64_t>(*in.allowanceCredit, 0);
    f.afterAllowanceCredit = std::max<int64_t>(f.afterCredit - f.allowanceCredit * f.full, 0);
    f.afterCredits = std::max<int64_t>(f.afterAllowanceCredit - credits * f.full, 0);
    f.annual = roundedQuotient(f.afterCredits, f.full);
    const int64_t unit = in.roundDollar ? 100 : 1;
    f.perPeriod = roundedQuotient(f.afterCredits, f.full * f.periods * unit) * unit;
    f.withheld = f.perPeriod + (form2020 ? std::clamp<int64_t>(in.extra, 0, kMostInputAmount) : 0);
    return true;
}

WithholdingResult workWithholding(const WithholdingInput& input) {
    WithholdingResult r;
    WithholdingFigures f;
    if (!computeWithholding(input, f, r.error)) return r;
    r.steps = withholdingSteps(input, f);
    r.annual = f.annual;
    r.perPeriod = f.withheld;
    return r;
}

std::string checkWorkableFica(const TaxTableSet& s) {
    constexpr int32_t kFullRate = 100000;
    const struct {
        const char* name;
        int32_t value;
        bool rate;
    } fields[] = {{"FICA RATE 1", s.ficaRate1, true},
                  {"FICA LIMIT", s.ficaLimit, false},
                  {"SOC SEC RATE 1", s.socialSecurityRate1, true},
                  {"SOC SEC LIMIT", s.socialSecurityLimit, false},
                  {"MEDICARE RATE 1", s.medicareRate1, true},
                  {"MEDICARE LIMIT", s.medicareLimit, false}};
    for (const auto& field : fields) {
        if (field.rate && (field.value < 0 || field.value > kFullRate))
            return std::string(field.name) + " " + decimalText(field.value, 3) + " % is not within 0 to 100 %";
        if (!field.rate && field.value < 0)
            return std::string(field.name) + " " + decimalText(field.value, 2) + " is below zero";
    }
    return "";
}

int64_t annualFica(const TaxTableSet& s, int64_t annualWage, std::string& step) {
    constexpr int64_t kFullRate = 100000;
    if (s.socialSecurityRate1 || s.medicareRate1) {
        const int64_t socialWage = std::min<int64_t>(annualWage, s.socialSecurityLimit);
        const int64_t medicareWage = std::min<int64_t>(annualWage, s.medicareLimit);
        const int64_t social = scaled(socialWage, s.socialSecurityRate1, kFullRate);
        const int64_t medicare = scaled(medicareWage, s.medicareRate1, kFullRate);
        step = "FICA: SOC SEC RATE 1 " + decimalText(s.socialSecurityRate1, 3) + " % of " + decimalText(socialWage, 2) +
               " = " + decimalText(social, 2) + ", MEDICARE RATE 1 " + decimalText(s.medicareRate1, 3) + " % of " +
               decimalText(medicareWage, 2) + " = " + decimalText(medicare, 2) + "; together " +
               decimalText(social + medicare, 2);
        return social + medicare;
    }
    const int64_t ficaWage = std::min<int64_t>(annualWage, s.ficaLimit);
    const int64_t fica = scaled(ficaWage, s.ficaRate1, kFullRate);
    step = "FICA: FICA RATE 1 " + decimalText(s.ficaRate1, 3) + " % of " + decimalText(ficaWage, 2) + " = " +
           decimalText(fica, 2);
    return fica;
}

bool computeFica(const FicaInput& in, FicaFigures& f, std::string& error) {
    constexpr int64_t kFullRate = 100000;
    const TaxTableSet& s = *in.set;
    error = checkWorkableFica(s);
    if (!error.empty()) return false;
    if (in.additionalRate < 0 || in.additionalRate > kFullRate || in.additionalOver < 0) {
        error = "the additional medicare rule is not within 0 to 100 % over an amount not below zero";
        return false;
    }
    f = FicaFigures{};
    const int64_t wage = std::clamp<int64_t>(in.wage, 0, kMostInputAmount);
    const int64_t before = std::clamp<int64_t>(in.yearToDate, 0, kMostInputAmount * 260);
    // The part of this period's wage still under a wage base.
    // The "no limit" value of a limit is no wage base at all.
    const auto underBase = [&](int64_t base) {
        return base == kNoUpperBound ? wage : std::clamp<int64_t>(base - before, 0, wage);
    };
    f.separate = s.socialSecurityRate1 != 0 || s.medicareRate1 != 0;
    if (f.separate) {
        f.socialWage = underBase(s.socialSecurityLimit);
        f.social = scaled(f.socialWage, s.socialSecurityRate1, kFullRate);
        f.medicareWage = underBase(s.medicareLimit);
        f.medicare = scaled(f.medicareWage, s.medicareRate1, kFullRate);
    } else {
        f.socialWage = underBase(s.ficaLimit);
        f.social = scaled(f.socialWage, s.ficaRate1, kFullRate);
    }
    if (in.additionalRate != 0) {
        f.additionalWage = std::max<int64_t>(before + wage - std::max(before, in.additionalOver), 0);
        f.additional = scaled(f.additionalWage, in.additionalRate, kFullRate);
    }
    f.withheld = f.social + f.medicare + f.additional;
    return true;
}

}  // namespace qlp
