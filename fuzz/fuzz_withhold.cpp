// --withhold with any arguments on a company file of garbage figures (and
// on the catalogue): it ends with status 0, 1 or 2 and, unless 0, one
// message and nothing else; a withholding is never negative, each printed
// step redone from its figures gives its printed result, and on a sound
// table (rising brackets whose base amounts follow from the ones before,
// figures within what a table can mean) a higher wage never withholds less.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <string>
#include <vector>

// The suite's own redo of the printed steps, built into the target.
#include "../tests/commands/withhold_steps_check.cpp"  // NOLINT(bugprone-suspicious-include)
#include "commands/decimal_input.h"
#include "fuzz_outputs.h"
#include "taxdata/tax_file_v25.h"
#include "taxdata/tax_file_v26.h"

namespace qlp {
namespace {

constexpr const char* kBases[] = {"0", "G", "1", "N", "2", "3", "4", "5", "6", "", "X"};

// A table of any figures at all.
TaxTable garbageTable(FuzzedDataProvider& in, int n) {
    TaxTable t;
    t.name = "XX" + std::to_string(10 + n) + "0192: GARBAGE " + std::to_string(n);
    t.wageBasis = kBases[in.ConsumeIntegralInRange<size_t>(0, std::size(kBases) - 1)];
    t.basisPercent = in.ConsumeIntegral<int32_t>();
    t.amountType = in.ConsumeBool() ? "1" : "0";
    t.limit = in.ConsumeIntegral<int32_t>();
    t.standardDeduction = in.ConsumeIntegral<int32_t>();
    t.exemption = in.ConsumeIntegral<int32_t>();
    t.credit = in.ConsumeIntegral<int32_t>();
    const int brackets = in.ConsumeIntegralInRange<int>(1, 12);
    for (int k = 1; k <= brackets; ++k)
        t.brackets[k] = {in.ConsumeIntegral<int32_t>(), in.ConsumeIntegral<int32_t>(), in.ConsumeIntegral<int32_t>()};
    if (in.ConsumeBool()) t.brackets[brackets].notOver = kNoUpperBound;
    return t;
}

// A sound table on the gross wage: rising bounds, percentages within 0 to
// 100 % of the layout's scale, each base amount at least what the bracket
// before withholds at its upper bound.
TaxTable soundTable(FuzzedDataProvider& in, TaxFileVersion version) {
    const int64_t full = version == TaxFileVersion::V26 ? 10000000 : 100000;
    TaxTable t;
    t.name = "SD010192: SOUND";
    t.wageBasis = in.ConsumeBool() ? "0" : "G";
    t.standardDeduction = in.ConsumeIntegralInRange<int32_t>(0, 5000000);
    t.exemption = in.ConsumeIntegralInRange<int32_t>(0, 1000000);
    t.credit = in.ConsumeIntegralInRange<int32_t>(0, 500000);
    if (version == TaxFileVersion::V26) {
        t.basisPercent = in.ConsumeBool() ? 0 : in.ConsumeIntegralInRange<int32_t>(0, static_cast<int32_t>(full));
        t.limit = in.ConsumeBool() ? 0 : in.ConsumeIntegralInRange<int32_t>(0, 99999999);
    }
    const int brackets = in.ConsumeIntegralInRange<int>(1, version == TaxFileVersion::V26 ? 12 : 9);
    int64_t lower = 0, base = 0;
    for (int k = 1; k <= brackets; ++k) {
        const bool last = k == brackets || lower > 90000000;
        const int64_t upper = last ? kNoUpperBound : lower + in.ConsumeIntegralInRange<int64_t>(1, 5000000);
        const auto percent = in.ConsumeIntegralInRange<int32_t>(0, static_cast<int32_t>(full));
        t.brackets[k] = {static_cast<int32_t>(upper), static_cast<int32_t>(base), percent};
        if (last) break;
        base += ((upper - lower) * percent + full - 1) / full + in.ConsumeIntegralInRange<int64_t>(0, 100);
        base = std::min<int64_t>(base, 2000000000);
        lower = upper;
    }
    return t;
}

std::string amountText(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
        return std::to_string(in.ConsumeIntegralInRange<int64_t>(0, 99999999) / 100) + "." +
               std::to_string(10 + in.ConsumeIntegralInRange<int>(0, 89));
    case 1: return std::to_string(in.ConsumeIntegralInRange<int64_t>(0, 999999));
    case 2: return "999999.99";
    default: {
        // A value of the command line holds no line break; the table's may.
        std::string text = in.ConsumeRandomLengthString(12);
        std::replace(text.begin(), text.end(), '\n', ' ');
        return text;
    }
    }
}

int64_t centsOf(const std::string& text) { return parseDecimal(text, 2, false).value_or(-1); }

// The amount WITHHELD says, or -1 without one.
int64_t withheldOf(const fuzz::CommandRun& run) {
    const size_t at = run.out.rfind("WITHHELD: ");
    if (at == std::string::npos) return -1;
    const std::string amount = run.out.substr(at + 10, run.out.find(' ', at + 10) - at - 10);
    fuzz::require(!amount.empty() && amount[0] != '-', "the amount withheld is never negative");
    return centsOf(amount);
}

// The run, for the log of a broken property.
void tell(const std::vector<std::string>& arguments, const fuzz::CommandRun& run) {
    std::string line;
    for (const std::string& argument : arguments) line += "'" + argument + "' ";
    std::fprintf(stderr, "qlptax fuzz: %s\nstatus %d\n--- out\n%s--- err\n%s---\n", line.c_str(), run.status,
                 run.out.c_str(), run.err.c_str());
}

void checkRun(const std::vector<std::string>& arguments, const fuzz::CommandRun& run) {
    const auto require = [&](bool holds, std::string_view what) {
        if (!holds) tell(arguments, run);
        fuzz::require(holds, what);
    };
    require(run.status == 0 || run.status == 1 || run.status == 2, "status 0, 1 or 2");
    if (run.status != 0) {
        require(run.out.empty(), "a refusal prints no steps");
        const size_t lines = static_cast<size_t>(std::count(run.err.begin(), run.err.end(), '\n'));
        require(run.err.rfind("qlptax: ", 0) == 0 && !run.err.empty() && run.err.back() == '\n' &&
                    lines == (run.status == 2 ? 2u : 1u),
                "a refusal is one message");
        return;
    }
    // At most the one line that says the tables are of an earlier year.
    require(run.err.empty() || (run.err.rfind("qlptax: these are the tables of ", 0) == 0 &&
                                std::count(run.err.begin(), run.err.end(), '\n') == 1),
            "a withholding worked says at most the age of its tables on standard error");
    require(withheldOf(run) >= 0, "a withholding worked ends in WITHHELD");
    const std::string problem = test::redoPrintedSteps(run.out);
    require(problem.empty(), "every printed step adds up");
}

}  // namespace
}  // namespace qlp

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qlp;
    fuzz::enterWorkDirectory();
    FuzzedDataProvider in(data, size);
    TaxTableSet set;
    set.version = in.ConsumeBool() ? TaxFileVersion::V26 : TaxFileVersion::V25;
    set.ficaRate1 = in.ConsumeIntegral<int32_t>();
    set.ficaLimit = in.ConsumeIntegral<int32_t>();
    set.socialSecurityRate1 = in.ConsumeBool() ? 6200 : in.ConsumeIntegral<int32_t>();
    set.socialSecurityLimit = in.ConsumeIntegral<int32_t>();
    set.medicareRate1 = in.ConsumeBool() ? 1450 : in.ConsumeIntegral<int32_t>();
    set.medicareLimit = in.ConsumeBool() ? kNoUpperBound : in.ConsumeIntegral<int32_t>();
    set.slots[1] = soundTable(in, set.version);
    set.slots[1].name = "FD010192: FEDERAL WITHHOLDING - SINGLE";
    set.slots[2] = garbageTable(in, 2);
    set.slots[2].name = "FD020192: FEDERAL WITHHOLDING - MARRIED";
    set.slots[3] = soundTable(in, set.version);
    for (int n = 4; n <= 6; ++n) set.slots[n] = garbageTable(in, n);
    set.tableCount = 6;
    fuzz::writeFile("co.dat",
                    set.version == TaxFileVersion::V26 ? encodeTaxFileV26(set, {}) : encodeTaxFileV25(set, {}));

    const bool withFile = in.ConsumeBool();
    static const std::vector<std::string> kTables = {"1",    "2",        "3",    "4",  "5",    "6",    "7",
                                                     "0",    "FICA",     "SD01", "FD", "FD01", "FD02", "WI01",
                                                     "AL01", "CT010192", "AZ06", "CO", "MA01", "OR01"};
    std::vector<std::string> arguments = {
        "--withhold", in.ConsumeBool() ? kTables[in.ConsumeIntegralInRange<size_t>(0, kTables.size() - 1)]
                                       : in.ConsumeRandomLengthString(10)};
    const std::string wage = amountText(in);
    arguments.insert(arguments.end(), {"--wage", wage});
    static const std::vector<std::string> kOptions = {
        "--period", "--allowances",   "--status",  "--w4",   "--step2", "--credits", "--other-income",   "--deductions",
        "--extra",  "--year-to-date", "--federal", "--fica", "--state", "--married", "--company-version"};
    static const std::vector<std::string> kValues = {"weekly",  "daily", "annual", "monthly", "2",   "single",
                                                     "married", "head",  "2019",   "2020",    "V25", "V26"};
    const int options = in.ConsumeIntegralInRange<int>(0, 5);
    for (int i = 0; i < options; ++i) {
        const std::string& option = kOptions[in.ConsumeIntegralInRange<size_t>(0, kOptions.size() - 1)];
        arguments.push_back(option);
        if (option == "--step2" || option == "--married") continue;
        arguments.push_back(in.ConsumeBool() ? kValues[in.ConsumeIntegralInRange<size_t>(0, kValues.size() - 1)]
                                             : amountText(in));
    }
    if (withFile) arguments.push_back("co.dat");
    const fuzz::CommandRun run = fuzz::runCommand(arguments);
    checkRun(arguments, run);

    // A higher wage on a sound table, all else the same.
    const bool sound = withFile && (arguments[1] == "1" || arguments[1] == "3" || arguments[1] == "SD01");
    const int64_t cents = centsOf(wage);
    if (run.status == 0 && sound && cents >= 0 && cents < 99999999) {
        const int64_t higher = std::min<int64_t>(99999999, cents + in.ConsumeIntegralInRange<int64_t>(1, 1000000));
        std::vector<std::string> again = arguments;
        again[3] = std::to_string(higher / 100) + "." + std::to_string(higher % 100 / 10) + std::to_string(higher % 10);
        const fuzz::CommandRun more = fuzz::runCommand(again);
        checkRun(again, more);
        if (more.status == 0)
            fuzz::require(withheldOf(more) >= withheldOf(run), "a higher wage never withholds less on a sound table");
    }
    return 0;
}
