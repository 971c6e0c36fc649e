// What a catalogue says about its tables beyond their fields: the rules of
// its "TABLE RULES:" section (which Form W-4 and filing status a table
// serves, the Step 2 box, whole-dollar rounding, a second kind of allowance
// and a credit per allowance; the FICA entry's additional
// medicare tax) and the worked examples of its "EXAMPLES:" section. Both
// sections are optional; the built-in data has neither.
//
//     "TABLE RULES:" 2
//     "FICA" 2 "ADDITIONAL MEDICARE RATE=900" "ADDITIONAL MEDICARE OVER=20000000"
//     "FD030126" 3 "FORM=W4-2020" "STEP2=NO" "STATUS=SINGLE"
//     "EXAMPLES:" 1
//     "FD010126" "--wage 1000.00 --period weekly --allowances 2" 7808
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "taxdata/builtin_data.h"
#include "taxdata/catalogue.h"
#include "taxdata/catalogue_index.h"

namespace qlp {

inline constexpr std::string_view kTableRulesLabel = "TABLE RULES:";
inline constexpr std::string_view kExamplesLabel = "EXAMPLES:";
inline constexpr std::string_view kFicaRulesEntry = "FICA";

enum class W4Form { Any, Before2020, From2020 };  // Any: not a federal table's rule
enum class FilingStatus { Single, Married, Head };

struct TableRules {
    std::string code;  // the table's full code ("FD030126")
    W4Form form = W4Form::Any;
    std::optional<bool> step2;               // the Step 2 box, for a 2020 Form W-4
    std::vector<FilingStatus> statuses;      // empty: the table serves every status
    bool roundDollar = false;                // the amount per period to the whole dollar, half up
    std::optional<int32_t> secondAllowance;  // cents a year per allowance of a second kind
    std::optional<int32_t> allowanceCredit;  // cents a year off the tax per allowance
    int line = 0;                            // where its entry starts

    bool serves(FilingStatus status) const;
    // Whether a company file, which holds none of these rules, would
    // withhold otherwise with the table.
    bool notInstallable() const;
};

struct FicaRules {
    int32_t additionalMedicareRate = 0;  // 3 decimals: 900 is 0.900 %
    int32_t additionalMedicareOver = 0;  // cents of wages a year
    int line = 0;
};

struct CatalogueExample {
    std::string code;     // the table's full code
    std::string options;  // the --withhold options, as one text
    int64_t amount = 0;   // cents per period
    int line = 0;         // the line of the entry's code
};

struct CatalogueRules {
    std::vector<TableRules> tables;  // sorted by code
    std::optional<FicaRules> fica;
    std::vector<CatalogueExample> examples;  // in the order of the file

    // The rules of a table's full code, or null when it has none.
    const TableRules* find(std::string_view code) const;
};

// Reads and checks both sections of data that index describes; throws
// std::runtime_error ("line N: reason") for a rule the program does not know,
// a code that names no table of the data, a section given twice, or an entry
// of the wrong shape. The catalogue index builder runs it on every catalogue.
CatalogueRules readCatalogueRules(const BuiltInData& data, const CatalogueIndex& index);
// The same for a catalogue in use, which has been checked when it was read.
inline CatalogueRules catalogueRules(CatalogueSource catalogue) {
    return readCatalogueRules(*catalogue.data, *catalogue.index);
}

std::string_view filingStatusName(FilingStatus status);  // "single", "married", "head"
std::optional<FilingStatus> filingStatusNamed(std::string_view name);

}  // namespace qlp
