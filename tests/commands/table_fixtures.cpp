#include "commands/table_fixtures.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <sstream>
#include <string>

#include "commands/table_commands.h"
#include "test_support.h"

namespace qlp::test {

namespace {

void putBlanks(std::vector<uint8_t>& b, size_t at, size_t width) { putText(b, at, "", width); }

// Brackets as notOver, baseAmount, percent, stored column by column from the
// three column offsets.
void putBrackets(std::vector<uint8_t>& b, std::array<size_t, 3> columns,
                 std::initializer_list<std::array<int32_t, 3>> brackets) {
    size_t k = 0;
    for (const auto& bracket : brackets) {
        for (size_t c = 0; c < 3; ++c) putInt32(b, columns[c] + 4 * k, bracket[c]);
        ++k;
    }
}

}  // namespace

std::vector<uint8_t> currentLayoutFile() {
    std::vector<uint8_t> b(740 * 4 + 1, 0);
    putText(b, 0, "PRTAX.V26", 9);
    putInt32(b, 9, 7);
    putText(b, 13, "ACME", 20);
    putBlanks(b, 33, 20);
    putInt32(b, 53, 7650);
    putInt32(b, 57, 7651);
    putInt32(b, 61, 5550000);
    putInt32(b, 65, 8);
    putInt32(b, 69, 700000);
    putInt32(b, 73, 9);
    putInt16(b, 77, 3);
    putInt32(b, 79, 6200);
    putInt32(b, 83, 6200);
    putInt32(b, 87, 5550000);
    putInt32(b, 91, 1450);
    putInt32(b, 95, 1450);
    putInt32(b, 99, 13020000);
    putBlanks(b, 103, 153);

    // Record 1 at 740: FD010392.
    putText(b, 740, "FD010392: FEDERAL WITHHOLDING - SINGLE", 70);
    b[740 + 70] = '0';
    b[740 + 75] = '0';
    putInt32(b, 740 + 84, 230000);
    putBrackets(b, {740 + 92, 740 + 292, 740 + 492},
                {{245000, 0, 0}, {2275000, 0, 1500000}, {4745000, 304500, 2800000}, {99999999, 996100, 3100000}});
    putBlanks(b, 740 + 692, 49);

    // Record 2 at 1480: an empty slot.
    putBlanks(b, 1480, 70);
    b[1480 + 70] = ' ';
    b[1480 + 75] = '0';
    putBlanks(b, 1480 + 692, 49);

    // Record 3 at 2220: every current-only field set.
    putText(b, 2220, "UT010192H: UTAH WITHHOLDING - SINGLE", 70);
    b[2220 + 70] = '1';
    putInt32(b, 2220 + 71, 5000000);
    b[2220 + 75] = '1';
    putInt32(b, 2220 + 76, 300000);
    putInt32(b, 2220 + 80, 100000);
    putInt32(b, 2220 + 84, 173000);
    putInt32(b, 2220 + 88, 9000);
    putInt32(b, 2220 + 92, 130000);
    putInt32(b, 2220 + 96, 99999999);
    putInt32(b, 2220 + 292 + 4, -594);
    putInt32(b, 2220 + 492 + 4, 720000);
    putText(b, 2220 + 692, "KEPT BY PAYROLL", 49);
    return b;
}

std::vector<uint8_t> legacyLayoutFile() {
    std::vector<uint8_t> b(256 * 3 + 1, 0);
    putText(b, 0, "PRTAX.V25", 9);
    putBlanks(b, 13, 11);
    putBlanks(b, 24, 11);
    putInt32(b, 35, 7650);
    putInt32(b, 39, 7650);
    putInt32(b, 43, 5550000);
    putInt32(b, 51, 700000);
    putInt16(b, 59, 2);
    putBlanks(b, 61, 24);  // social security and medicare: blanks
    putBlanks(b, 85, 171);

    // Record 1 at 256: AZ010492 in legacy form.
    putText(b, 256, "AZ010492: ARIZONA WITHHOLDING - SINGLE (22% RATE)", 70);
    b[256 + 70] = 'G';
    putInt32(b, 256 + 75, 230000);
    putBrackets(b, {256 + 83, 256 + 119, 256 + 155},
                {{245000, 0, 0}, {2275000, 0, 3300}, {4745000, 66990, 6160}, {99999999, 219142, 6820}});
    putBlanks(b, 256 + 191, 66);

    // Record 2 at 512: one bracket, a code page 437 letter in the name.
    putText(b, 512, "XX010192: CAF\x82 TAX", 70);
    b[512 + 70] = 'N';
    putInt32(b, 512 + 71, 100000);
    putInt32(b, 512 + 83, 99999999);
    putInt32(b, 512 + 155, 1500);
    putBlanks(b, 512 + 191, 66);
    return b;
}

void appendCurrentRecord(std::vector<uint8_t>& b, int n, const char* name) {
    const size_t at = 740 * static_cast<size_t>(n);
    if (b.size() < at + 741) b.resize(at + 741, 0);
    putText(b, at, name, 70);
    b[at + 70] = '0';
    b[at + 75] = '0';
    putInt32(b, at + 92, 99999999);
    putBlanks(b, at + 692, 49);
}

}  // namespace qlp::test

namespace qlp::test {

CommandRun runCommand(const std::vector<std::string>& arguments) {
    std::ostringstream out, err;
    const int status = runTableCommand(arguments, out, err);
    return {status, out.str(), err.str()};
}

std::string builtInDataText() {
    const std::vector<uint8_t> bytes = readFile(QLPTAX_SOURCE_DIR "/data/builtin.dat");
    return std::string(bytes.begin(), bytes.end());
}

int lineOf(const std::string& text, const std::string& needle, const std::string& after) {
    const size_t from = after.empty() ? 0 : text.find(after);
    if (from == std::string::npos) return 0;
    const size_t at = text.find(needle, from);
    if (at == std::string::npos) return 0;
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

std::string withLine(const std::string& text, int n, const std::string& line) {
    std::string out;
    size_t start = 0;
    for (int k = 1; start <= text.size(); ++k) {
        const size_t end = text.find('\n', start);
        const std::string current = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        out += (k == n ? line : current);
        if (end == std::string::npos) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

std::string userCatalogueText() {
    std::string text = builtInDataText();
    text = withLine(text, lineOf(text, "1000000 0 490000", "\"WI040681:"), "1000000 0 500000");
    const std::string heading = "\"  IF THE AMOUNT OF WAGES IS:    THE AMOUNT OF INCOME TAX\"";
    text.replace(text.find(heading), heading.size(), "\"  IF THE WAGES ARE:    THE AMOUNT OF INCOME TAX\"");
    return text;
}

}  // namespace qlp::test
