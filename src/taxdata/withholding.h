// What a table withholds from a wage, worked step by step by the annual
// percentage method on which the tables are built. The payroll programs of
// the package are what withhold; this works an example, to check a table
// against a publication's figures, or a whole register.
//
// The method: the wage is made annual (times the periods of a year); the
// table's wage basis gives the amount the brackets apply to (the gross
// wage, the wage less the federal, FICA or state amount, or that amount
// itself); for a Form W-4 of 2020 or later the other income of its Step 4(a)
// is added; the standard deduction, the allowances times the exemption and
// the Step 4(b) deductions are taken off, not below zero, and where the
// table has a second kind of allowance, those allowances times its amount;
// in the bracket that
// holds the rest, the amount withheld is the bracket's base amount plus its
// percentage of the excess over the bracket's lower bound; the table's
// credit, the allowances times the table's credit per allowance where it has
// one, and the Step 3 credits are taken off, not below zero; the result is
// divided by the periods of a year and rounded to the cent, half up (to the
// whole dollar where the table's rule says so), and the Step 4(c) extra
// withholding is added. Nothing is rounded before that division: the
// figures in between are exact, and the steps print them so.
//
// Where the basis is net of an amount, a basis percentage takes that share
// of the amount and a limit caps it (the most that is taken off); where the
// basis is an amount (or the gross wage), they apply to the amount itself.
//
// Every figure is a 64-bit count of cents (times 100 % on the table's scale
// for the exact ones). The inputs are bounded (a wage of at most 999,999.99
// a period) and a table is refused before it is worked when a field it uses
// is outside what a table can mean (checkWorkable), so nothing overflows and
// no amount comes out below zero.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "taxdata/tax_table.h"

namespace qlp {

enum class PayPeriod { Daily, Weekly, Biweekly, Semimonthly, Monthly, Quarterly, Annual };

int periodsPerYear(PayPeriod period);
std::string_view periodName(PayPeriod period);  // "weekly"
std::optional<PayPeriod> payPeriodNamed(std::string_view name);
// "daily, weekly, ... or annual", for messages.
std::string payPeriodNames();

// The most an amount given to the computation may be, a period or a year.
constexpr int64_t kMostInputAmount = 99999999;  // 999,999.99

// What a wage basis needs besides the wage.
enum class BasisAmount { None, Federal, Fica, State };
BasisAmount basisAmountOf(std::string_view wageBasis);

struct WithholdingInput {
    const TaxTable* table = nullptr;
    TaxFileVersion version = TaxFileVersion::V26;  // the scale of its percentages
    int64_t wage = 0;                              // cents per period
    PayPeriod period = PayPeriod::Annual;
    int allowances = 0;
    int64_t basisAmount = 0;  // annual cents of the amount basisAmountOf names
    // A Form W-4 of 2020 or later: Step 4(a), 4(b) and Step 3 are cents a
    // year, Step 4(c) cents a period.
    bool form2020 = false;
    int64_t otherIncome = 0;
    int64_t deductions = 0;
    int64_t credits = 0;
    int64_t extra = 0;
    bool roundDollar = false;  // the amount a period to the whole dollar
    // The table's rules of a second kind of allowance (cents a year each, and
    // the employee's count of them) and of a credit per allowance (cents a
    // year, times the allowances).
    std::optional<int64_t> secondAllowance;
    int secondAllowances = 0;
    std::optional<int64_t> allowanceCredit;
    bool checked = false;  // the table has passed checkWorkable (for many runs of one table)
};

// Every figure of a withholding, as computed; the steps are printed from it.
struct WithholdingFigures {
    int periods = 1;
    int64_t annualWage = 0;
    // The wage basis step.
    bool basisPlain = true;  // the annual wage as it is
    BasisAmount basisKind = BasisAmount::None;
    int64_t basisAmount = 0;   // the amount a share and a limit apply to
    int64_t basisShared = 0;   // after the basis percentage
    int64_t basisLimited = 0;  // after the limit
    bool basisNet = false;     // the annual wage less basisLimited
    int64_t basis = 0;
    // Deductions and the bracket.
    int64_t income = 0;      // basis plus other income
    int64_t allowances = 0;  // allowances times EXEMP
    int64_t taxable = 0;
    int64_t secondAllowances = 0;  // their count times the amount, taken off after the allowances
    int64_t beforeSecond = 0;      // taxable before them
    int bracket = 1;
    int64_t lower = 0;
    int64_t excess = 0;
    // Exact amounts a year, in cents times full.
    int64_t full = 1;
    int64_t bracketShare = 0;          // the percentage of the excess
    int64_t tax = 0;                   // base amount plus the share
    int64_t afterCredit = 0;           // less the table's CREDIT, not below zero
    int64_t allowanceCredit = 0;       // cents: allowances times the credit per allowance
    int64_t afterAllowanceCredit = 0;  // less that, not below zero
    int64_t afterCredits = 0;          // less the Step 3 credits, not below zero
    // Cents.
    int64_t annual = 0;     // afterCredits rounded to the cent
    int64_t perPeriod = 0;  // afterCredits / periods, rounded
    int64_t withheld = 0;   // perPeriod plus the extra withholding
};

struct WithholdingResult {
    std::string error;               // "" or why the table cannot be worked (names the field)
    std::vector<std::string> steps;  // one line each, in order
    int64_t annual = 0;              // cents a year, rounded half up
    int64_t perPeriod = 0;           // cents per period: what is withheld
};

// "" when every field the computation uses of a table is within what a table
// can mean, else the field and why ("bracket 3 PERCENT -1.00000 % is below
// zero").
std::string checkWorkable(const TaxTable& table, TaxFileVersion version);

// The figures alone (no text), for many runs; false with the reason when the
// table cannot be worked.
bool computeWithholding(const WithholdingInput& input, WithholdingFigures& figures, std::string& error);
// The steps of figures computed from input.
std::vector<std::string> withholdingSteps(const WithholdingInput& input, const WithholdingFigures& figures);
// Both, with the result.
WithholdingResult workWithholding(const WithholdingInput& input);

// "" when the FICA block's rates are within 0 to 100 % and its limits not
// below zero, else the field and why.
std::string checkWorkableFica(const TaxTableSet& set);

// The employee's FICA of an annual wage from a set's FICA block: social
// security and medicare (rate 1 of each) up to their limits where the block
// has them, else FICA rate 1 up to the FICA limit; rounded to the cent. The
// step says which. The block must pass checkWorkableFica.
int64_t annualFica(const TaxTableSet& set, int64_t annualWage, std::string& step);

// The FICA withheld from one period's wage, each tax its own step: social
// security and medicare up to what is left of their wage bases after the
// wages paid earlier in the year, and the additional medicare on the part of
// the year's wages over its threshold where a rate is given.
struct FicaInput {
    const TaxTableSet* set = nullptr;
    int64_t wage = 0;  // cents this period
    PayPeriod period = PayPeriod::Annual;
    int64_t yearToDate = 0;      // wages paid earlier in the year
    int32_t additionalRate = 0;  // 3 decimals; 0 none
    int64_t additionalOver = 0;  // cents a year
};
struct FicaFigures {
    bool separate = true;  // social security and medicare, or the one FICA rate
    int64_t socialWage = 0, social = 0;
    int64_t medicareWage = 0, medicare = 0;
    int64_t additionalWage = 0, additional = 0;
    int64_t withheld = 0;
};
bool computeFica(const FicaInput& input, FicaFigures& figures, std::string& error);
std::vector<std::string> ficaSteps(const FicaInput& input, const FicaFigures& figures);

}  // namespace qlp
