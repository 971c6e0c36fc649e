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
constexpr std::array<PeriodInfo, 6> kPeriods = {{{PayPeriod::Weekly, "weekly", 52},
                                                 {PayPeriod::Biweekly, "biweekly", 26},
                                                 {PayPeriod::Semimonthly, "semimonthly", 24},
                                                 {PayPeriod::Monthly, "monthly", 12},
                                                 {PayPeriod::Quarterly, "quarterly", 4},
                                                 {PayPeriod::Annual, "annual", 1}}};

const PeriodInfo& infoOf(PayPeriod period) {
    return *std::find_if(kPeriods.begin(), kPeriods.end(), [&](const PeriodInfo& p) { return p.period == period; });
}

std::string money(int64_t cents) { return decimalText(cents, 2); }

// value * numerator / denominator, rounded half up (all non-negative).
int64_t scaled(int64_t value, int64_t numerator, int64_t denominator) {
    return (value * numerator * 2 + denominator) / (2 * denominator);
}

// 100 % on the table's percentage scale.
int64_t fullPercent(TaxFileVersion version) { return version == TaxFileVersion::V26 ? 10000000 : 100000; }
int percentDecimals(TaxFileVersion version) { return version == TaxFileVersion::V26 ? 5 : 3; }

std::string_view amountName(BasisAmount amount) {
    switch (amount) {
    case BasisAmount::Federal: return "federal";
    case BasisAmount::Fica: return "FICA";
    case BasisAmount::State: return "state";
    case BasisAmount::None: break;
    }
    return "";
}

// Step 2: the amount the deductions come off, from the annual wage and the
// basis amount, with the table's basis percentage and limit.
int64_t basisStep(const WithholdingInput& in, int64_t annualWage, std::vector<std::string>& steps) {
    const TaxTable& t = *in.table;
    const std::string basis = trimBlanks(t.wageBasis);
    const BasisAmount kind = basisAmountOf(basis);
    const std::string text = "wage basis " + std::string(wageBasisText(basis));
    const bool current = in.version == TaxFileVersion::V26;
    if (kind == BasisAmount::None && (!current || (t.basisPercent == 0 && t.limit <= 0))) {
        steps.push_back(text + ": the annual wage, " + money(annualWage));
        return annualWage;
    }
    // The gross wage is the amount itself when a share or a limit applies.
    int64_t amount = std::max<int64_t>(kind == BasisAmount::None ? annualWage : in.basisAmount, 0);
    std::string how =
        (kind == BasisAmount::None ? std::string("the annual wage ") : std::string(amountName(kind)) + " amount ") +
        money(amount);
    if (current && t.basisPercent != 0) {
        amount = scaled(amount, t.basisPercent, fullPercent(in.version));
        how += ", PERCENTAGE OF BASIS " + decimalText(t.basisPercent, 5) +
               " % of it (taken as the share used): " + money(amount);
    }
    if (current && t.limit > 0 && amount > t.limit) {
        amount = t.limit;
        how += ", LIMIT " + money(t.limit) + " (taken as the most used): " + money(amount);
    } else if (current && t.limit > 0) {
        how += ", within the LIMIT " + money(t.limit) + " (taken as the most used)";
    }
    const bool net = basis == "1" || basis == "N" || basis == "2" || basis == "3";
    const int64_t result = net ? std::max<int64_t>(annualWage - amount, 0) : amount;
    steps.push_back(text + ": " + how +
                    (net ? "; " + money(annualWage) + " - " + money(amount) + " = " + money(result)
                         : "; the basis is " + money(result)));
    return result;
}

// The bracket that holds taxable: the first whose upper bound it does not
// pass; its lower bound is the bound of the bracket before.
int bracketOf(const TaxTable& t, int64_t taxable, TaxFileVersion version, int64_t& lower) {
    const int last =
        version == TaxFileVersion::V26 ? bracketsInForce(t) : std::min(bracketsInForce(t), kLegacyBrackets);
    lower = 0;
    for (int k = 1; k < last; ++k) {
        if (taxable <= t.brackets[k].notOver) return k;
        lower = t.brackets[k].notOver;
    }
    return last;
}

}  // namespace

int periodsPerYear(PayPeriod period) { return infoOf(period).perYear; }
std::string_view periodName(PayPeriod period) { return infoOf(period).name; }

std::optional<PayPeriod> payPeriodNamed(std::string_view name) {
    for (const PeriodInfo& p : kPeriods)
        if (p.name == name) return p.period;
    return std::nullopt;
}

BasisAmount basisAmountOf(std::string_view wageBasis) {
    const std::string basis = trimBlanks(wageBasis);
    if (basis == "1" || basis == "N" || basis == "4") return BasisAmount::Federal;
    if (basis == "2" || basis == "5") return BasisAmount::Fica;
    if (basis == "3" || basis == "6") return BasisAmount::State;
    return BasisAmount::None;
}

WithholdingResult workWithholding(const WithholdingInput& in) {
    const TaxTable& t = *in.table;
    WithholdingResult r;
    std::vector<std::string>& steps = r.steps;
    const int periods = periodsPerYear(in.period);
    const int64_t annualWage = in.wage * periods;
    steps.push_back("wage made annual: " + money(in.wage) + " " + std::string(periodName(in.period)) + " x " +
                    std::to_string(periods) + " = " + money(annualWage));
    const int64_t basis = basisStep(in, annualWage, steps);

    const int64_t allowances = int64_t{std::max(in.allowances, 0)} * t.exemption;
    const int64_t taxable = std::max<int64_t>(basis - t.standardDeduction - allowances, 0);
    steps.push_back("less STD DED " + money(t.standardDeduction) + " and " + std::to_string(in.allowances) +
                    " x EXEMP " + money(t.exemption) + " = " + money(allowances) +
                    ", not below zero: " + money(taxable));

    int64_t lower = 0;
    const int k = bracketOf(t, taxable, in.version, lower);
    const TaxBracket& b = t.brackets[k];
    steps.push_back("bracket " + std::to_string(k) + ": over " + money(lower) +
                    (b.notOver == kNoUpperBound ? " with no upper bound" : " but not over " + money(b.notOver)));

    // Kept in cents times 100 % on the table's scale until the end, so that
    // nothing is rounded before the result.
    const int64_t full = fullPercent(in.version);
    const int64_t excess = std::max<int64_t>(taxable - lower, 0);
    const int64_t exact = int64_t{b.baseAmount} * full + excess * b.percent;
    steps.push_back(money(b.baseAmount) + " + " + decimalText(b.percent, percentDecimals(in.version)) + " % of (" +
                    money(taxable) + " - " + money(lower) + ") = " + money(b.baseAmount) + " + " +
                    money(scaled(excess, b.percent, full)) + " = " +
                    money(scaled(std::max<int64_t>(exact, 0), 1, full)) + " a year");
    const int64_t afterCredit = std::max<int64_t>(exact - int64_t{t.credit} * full, 0);
    r.annual = scaled(afterCredit, 1, full);
    steps.push_back("less CREDIT " + money(t.credit) + ", not below zero: " + money(r.annual) + " a year");
    r.perPeriod = scaled(afterCredit, 1, full * periods);
    steps.push_back("made " + std::string(periodName(in.period)) + ": " + money(r.annual) + " / " +
                    std::to_string(periods) + ", rounded to the cent = " + money(r.perPeriod));
    if (trimBlanks(t.amountType) == "1")
        steps.push_back("TYPE % (percent): the brackets were used as for a $ table; the type is shown, not applied");
    return r;
}

int64_t annualFica(const TaxTableSet& s, int64_t annualWage, std::string& step) {
    constexpr int64_t kFullRate = 100000;
    if (s.socialSecurityRate1 || s.medicareRate1) {
        const int64_t social =
            scaled(std::min<int64_t>(annualWage, s.socialSecurityLimit), s.socialSecurityRate1, kFullRate);
        const int64_t medicare = scaled(std::min<int64_t>(annualWage, s.medicareLimit), s.medicareRate1, kFullRate);
        step = "FICA: SOC SEC RATE 1 " + decimalText(s.socialSecurityRate1, 3) + " % of " +
               money(std::min<int64_t>(annualWage, s.socialSecurityLimit)) + " = " + money(social) +
               ", MEDICARE RATE 1 " + decimalText(s.medicareRate1, 3) + " % of " +
               money(std::min<int64_t>(annualWage, s.medicareLimit)) + " = " + money(medicare) + "; together " +
               money(social + medicare);
        return social + medicare;
    }
    const int64_t fica = scaled(std::min<int64_t>(annualWage, s.ficaLimit), s.ficaRate1, kFullRate);
    step = "FICA: FICA RATE 1 " + decimalText(s.ficaRate1, 3) + " % of " +
           money(std::min<int64_t>(annualWage, s.ficaLimit)) + " = " + money(fica);
    return fica;
}

}  // namespace qlp
