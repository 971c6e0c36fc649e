#include "withhold_steps_check.h"

#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string_view>

namespace qlp::test {

namespace {

// Exact decimals: units of 10^-12, in 128 bits.
__extension__ using Exact = __int128;
constexpr Exact kUnit = 1000000000000;

Exact parse(const std::string& text) {
    Exact value = 0;
    Exact scale = kUnit;
    bool fraction = false;
    bool negative = false;
    for (char c : text) {
        if (c == '-') {
            negative = true;
        } else if (c == '.') {
            fraction = true;
        } else if (!fraction) {
            value = value * 10 + kUnit * (c - '0');
        } else {
            scale /= 10;
            value += scale * (c - '0');
        }
    }
    return negative ? -value : value;
}

Exact maxZero(Exact v) { return v < 0 ? 0 : v; }
// a * b where both are exact decimals.
Exact times(Exact a, Exact b) { return a * b / kUnit; }
// Rounded half up to a multiple of unit (both not below zero).
Exact roundTo(Exact v, Exact unit) { return (v * 2 + unit) / (2 * unit) * unit; }
constexpr Exact kCent = kUnit / 100;

struct Checker {
    std::optional<Exact> annualWage, basis, income, taxable, lower, upper, tax, afterCredit, perPeriod, withheld,
        federal;
    int periods = 0;
    std::string problem;

    void fail(const std::string& line, const std::string& why) {
        if (problem.empty()) problem = "'" + line + "': " + why;
    }
    void expect(bool ok, const std::string& line, const std::string& why) {
        if (!ok) fail(line, why);
    }
    void check(const std::string& line);
};

const std::string kNumber = "(-?[0-9]+(?:\\.[0-9]+)?)";

// Each pattern compiled once for all the lines of all the runs.
const std::regex& patternOf(const std::string& pattern) {
    static std::map<std::string, std::regex> compiled;
    auto it = compiled.find(pattern);
    if (it == compiled.end()) it = compiled.emplace(pattern, std::regex(pattern)).first;
    return it->second;
}

// One branch a kind of printed step, read top to bottom.
void Checker::check(const std::string& line) {  // NOLINT(readability-function-size)
    std::smatch m;
    // The text a pattern's line must hold is looked for first: most lines
    // are then matched against one pattern only.
    const auto match = [&](std::string_view holds, const std::string& pattern) {
        return line.find(holds) != std::string::npos && std::regex_search(line, m, patternOf(pattern));
    };
    const auto n = [&](int i) { return parse(m[i].str()); };
    if (match("wage made annual:", "wage made annual: " + kNumber + " \\w+ x ([0-9]+) = " + kNumber + "$")) {
        *this = Checker{.federal = federal, .problem = problem};
        periods = std::stoi(m[2].str());
        annualWage = n(3);
        expect(n(1) * periods == *annualWage, line, "wage times periods");
    } else if (match("wage basis", "^wage basis [^:]*: the annual wage, " + kNumber + "$")) {
        basis = n(1);
        expect(basis == annualWage, line, "not the annual wage");
    } else if (match("wage basis", "^wage basis [^:]*: (?:the annual wage|\\w+ amount) " + kNumber + "(.*)$")) {
        const Exact amount = n(1);
        const std::string rest = m[2].str();
        std::smatch part;
        Exact used = amount;
        if (std::regex_search(
                rest, part,
                patternOf("PERCENTAGE OF BASIS " + kNumber + " % of it \\(taken as the share used\\): " + kNumber))) {
            used = parse(part[2].str());
            expect(used == roundTo(times(amount, parse(part[1].str())) / 100, kCent), line, "share of the amount");
        }
        if (std::regex_search(rest, part,
                              patternOf("LIMIT " + kNumber + " \\(taken as the most used\\): " + kNumber))) {
            expect(parse(part[2].str()) == parse(part[1].str()) && used > parse(part[1].str()), line, "limit");
            used = parse(part[2].str());
        }
        if (std::regex_search(rest, part, patternOf("; " + kNumber + " - " + kNumber + " = " + kNumber + "$"))) {
            expect(parse(part[1].str()) == annualWage && parse(part[2].str()) == used &&
                       parse(part[3].str()) == maxZero(*annualWage - used),
                   line, "net of the amount");
            basis = parse(part[3].str());
        } else if (std::regex_search(rest, part, patternOf("; the basis is " + kNumber + "$"))) {
            basis = parse(part[1].str());
            expect(basis == used, line, "the basis");
        } else {
            fail(line, "no basis");
        }
        if (line.find("federal amount ") != std::string::npos && federal)
            expect(amount == *federal, line, "not the federal amount worked out");
    } else if (match("plus Step 4", "^plus Step 4\\(a\\) other income " + kNumber + " a year: " + kNumber + " \\+ " +
                                        kNumber + " = " + kNumber + "$")) {
        income = n(4);
        expect(n(1) == n(3) && basis == n(2) && *income == n(2) + n(3), line, "other income");
    } else if (match("less Step 4", "^less Step 4\\(b\\) deductions " + kNumber + " and STD DED " + kNumber + " = " +
                                        kNumber + ", not below zero: " + kNumber + "$")) {
        taxable = n(4);
        expect(income && n(3) == n(1) + n(2) && *taxable == maxZero(*income - n(3)), line, "deductions");
    } else if (match("less STD DED", "^less STD DED " + kNumber + " and ([0-9]+) x EXEMP " + kNumber + " = " + kNumber +
                                         ", not below zero: " + kNumber + "$")) {
        taxable = n(5);
        expect(basis && n(4) == std::stoi(m[2].str()) * n(3) && *taxable == maxZero(*basis - n(1) - n(4)), line,
               "deductions");
    } else if (match("x SECOND ALLOWANCE", "^less ([0-9]+) x SECOND ALLOWANCE " + kNumber + " = " + kNumber +
                                               ", not below zero: " + kNumber + "$")) {
        expect(taxable && n(3) == std::stoi(m[1].str()) * n(2) && n(4) == maxZero(*taxable - n(3)), line,
               "second allowances");
        taxable = n(4);
    } else if (match("bracket",
                     "^bracket [0-9]+: over " + kNumber + "(?: but not over " + kNumber + "| with no upper bound)$")) {
        lower = n(1);
        expect(taxable && (*taxable > *lower || *lower == 0), line, "taxable not over the lower bound");
        if (m[2].matched) expect(taxable && *taxable <= n(2), line, "taxable over the upper bound");
    } else if (match(" % of (", "^" + kNumber + " \\+ " + kNumber + " % of \\(" + kNumber + " - " + kNumber +
                                    "\\) = " + kNumber + " \\+ " + kNumber + " = " + kNumber + " a year$")) {
        tax = n(7);
        expect(taxable == n(3) && lower == n(4) && n(1) == n(5), line, "figures of the lines before");
        expect(n(6) * 100 == (n(3) - n(4)) * n(2) / kUnit, line, "percentage of the excess");
        expect(*tax == n(5) + n(6), line, "sum");
    } else if (match("less CREDIT", "^less CREDIT " + kNumber + ", not below zero: " + kNumber + " a year$")) {
        afterCredit = n(2);
        expect(tax && *afterCredit == maxZero(*tax - n(1)), line, "credit");
    } else if (match("x ALLOWANCE CREDIT", "^less ([0-9]+) x ALLOWANCE CREDIT " + kNumber + " = " + kNumber +
                                               " a year, not below zero: " + kNumber + " a year$")) {
        expect(afterCredit && n(3) == std::stoi(m[1].str()) * n(2) && n(4) == maxZero(*afterCredit - n(3)), line,
               "credit per allowance");
        afterCredit = n(4);
    } else if (match("less Step 3 credits",
                     "^less Step 3 credits " + kNumber + " a year, not below zero: " + kNumber + " a year$")) {
        expect(afterCredit && n(2) == maxZero(*afterCredit - n(1)), line, "credits");
        afterCredit = n(2);
    } else if (match("made",
                     "^made \\w+: " + kNumber + " / ([0-9]+), rounded to the (cent|whole dollar) = " + kNumber + "$")) {
        perPeriod = n(4);
        const Exact unit = m[3].str() == "cent" ? kCent : kUnit;
        expect(afterCredit == n(1) && std::stoi(m[2].str()) == periods, line, "figures of the lines before");
        expect(*perPeriod == roundTo(n(1), unit * periods) / periods, line, "division");
        withheld = perPeriod;
    } else if (match("plus Step 4", "^plus Step 4\\(c\\) extra withholding " + kNumber + " a period: " + kNumber +
                                        " \\+ " + kNumber + " = " + kNumber + "$")) {
        expect(perPeriod == n(2) && n(1) == n(3) && n(4) == n(2) + n(3), line, "extra withholding");
        withheld = n(4);
    } else if (match("of the part of", "of the part of " + kNumber + " under the [A-Z ]+ LIMIT " + kNumber + "; " +
                                           kNumber + " paid earlier in the year: " + kNumber + " x " + kNumber +
                                           " % = " + kNumber + "$")) {
        const Exact left = maxZero(n(2) - n(3));
        expect(n(4) == (left < n(1) ? left : n(1)), line, "the part under the limit");
        expect(n(6) == roundTo(times(n(4), n(5)) / 100, kCent), line, "rate times wage");
    } else if (match("of the part of", "of the part of " + kNumber + " \\(no limit\\); " + kNumber +
                                           " paid earlier in the year: " + kNumber + " x " + kNumber +
                                           " % = " + kNumber + "$")) {
        expect(n(3) == n(1), line, "the whole wage");
        expect(n(5) == roundTo(times(n(3), n(4)) / 100, kCent), line, "rate times wage");
    } else if (match("over it x", "over " + kNumber + "; " + kNumber + " paid earlier in the year: " + kNumber +
                                      " of " + kNumber + " over it x " + kNumber + " % = " + kNumber + "$")) {
        const Exact before = n(2) > n(1) ? n(2) : n(1);
        expect(n(3) == maxZero(n(2) + n(4) - before), line, "the part over the threshold");
        expect(n(6) == roundTo(times(n(3), n(5)) / 100, kCent), line, "rate times wage");
    } else if (match("federal amount:", "^federal amount: " + kNumber + "(?: \\+ " + kNumber +
                                            " x ([0-9]+))? = " + kNumber + " a year$") ||
               match("federal amount:", "^federal amount: " + kNumber + " a year$")) {
        const Exact annual = afterCredit ? roundTo(*afterCredit, kCent) : -1;
        expect(n(1) == annual, line, "not the federal amount of the year, to the cent");
        federal = m.size() > 4 && m[4].matched ? n(4) : n(1);
        if (m.size() > 4 && m[4].matched) expect(*federal == n(1) + n(2) * std::stoi(m[3].str()), line, "sum");
    } else if (match("together:", "^together: (.*) = " + kNumber + "$")) {
        Exact sum = 0;
        std::string terms = m[1].str();
        for (std::sregex_iterator it(terms.begin(), terms.end(), patternOf(kNumber)), end; it != end; ++it)
            sum += parse((*it)[1].str());
        expect(sum == n(2), line, "sum");
        withheld = n(2);
    } else if (match("WITHHELD:", "^WITHHELD: " + kNumber + " ")) {
        expect(withheld == n(1), line, "not the result of the last step");
    }
}

}  // namespace

std::string redoPrintedSteps(const std::string& output) {
    Checker checker;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        // "  3. " and "    3. " are steps too; the federal amount's steps are
        // indented and come first.
        const size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos) continue;
        std::string text = line.substr(start);
        std::smatch m;
        if (std::regex_search(text, m, patternOf("^[0-9]+\\. "))) text = m.suffix().str();
        checker.check(text);
        if (!checker.problem.empty()) return checker.problem;
    }
    return checker.problem;
}

}  // namespace qlp::test
