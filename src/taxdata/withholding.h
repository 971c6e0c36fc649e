// What a table withholds from a wage, worked step by step by the annual
// percentage method on which the built-in tables are built. The payroll
// programs of the package are what withhold; this works an example, to check
// a table against a publication's figures.
//
// The method: the wage is made annual (times the periods of a year); the
// table's wage basis gives the amount the brackets apply to (the gross
// wage, the wage less the federal, FICA or state amount, or that amount
// itself); the standard deduction and the allowances times the exemption are
// taken off, not below zero; in the bracket that holds the rest, the amount
// withheld is the bracket's base amount plus its percentage of the excess
// over the bracket's lower bound; the credit is taken off, not below zero;
// the result is divided by the periods of a year and rounded to the cent,
// half up. Where the basis is net of an amount, a basis percentage takes
// that share of the amount and a limit caps it (the most that is taken off);
// where the basis is an amount (or the gross wage), they apply to the amount
// itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "taxdata/tax_table.h"

namespace qlp {

enum class PayPeriod { Weekly, Biweekly, Semimonthly, Monthly, Quarterly, Annual };

int periodsPerYear(PayPeriod period);
std::string_view periodName(PayPeriod period);  // "weekly"
std::optional<PayPeriod> payPeriodNamed(std::string_view name);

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
};

struct WithholdingResult {
    std::vector<std::string> steps;  // one line each, in order
    int64_t annual = 0;              // cents a year, rounded half up
    int64_t perPeriod = 0;           // cents per period, rounded half up
};

WithholdingResult workWithholding(const WithholdingInput& input);

// The employee's FICA of an annual wage from a set's FICA block: social
// security and medicare (rate 1 of each) up to their limits where the block
// has them, else FICA rate 1 up to the FICA limit; rounded to the cent. The
// step says which.
int64_t annualFica(const TaxTableSet& set, int64_t annualWage, std::string& step);

}  // namespace qlp
