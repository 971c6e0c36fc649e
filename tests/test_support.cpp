#include "test_support.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "screen/console.h"
#include "screen/window_stack.h"

namespace qlp::test {

TempDir::TempDir() {
    char pattern[] = "/tmp/qlptax-test-XXXXXX";
    char* made = ::mkdtemp(pattern);
    if (!made) throw std::runtime_error("mkdtemp failed");
    path_ = made;
    previous_ = std::filesystem::current_path().string();
    std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

namespace {
constexpr uid_t kNobodyUser = 65534;
constexpr gid_t kNobodyGroup = 65534;
}  // namespace

WithoutRootRights::WithoutRootRights(const TempDir& dir) {
    if (::geteuid() != 0) return;
    // Real and effective ids both, since access() checks the real ones; the
    // saved ids stay root's, which is what lets the destructor come back. The
    // group first: once the user is nobody, the group cannot change.
    active_ =
        ::chown(dir.path().c_str(), kNobodyUser, kNobodyGroup) == 0 && ::setresgid(kNobodyGroup, kNobodyGroup, 0) == 0;
    if (active_) active_ = dropped_ = ::setresuid(kNobodyUser, kNobodyUser, 0) == 0;
    if (!active_) static_cast<void>(::setresgid(0, 0, 0));
}

WithoutRootRights::~WithoutRootRights() {
    if (!dropped_) return;
    // The rest of the run would not be root's.
    if (::setresuid(0, 0, 0) != 0 || ::setresgid(0, 0, 0) != 0) std::abort();
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void writeFile(const std::string& path, const std::string& text) {
    writeFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

BinaryRun runBinary(const std::string& arguments) {
    BinaryRun r;
    const std::string line =
        std::string("'") + QLPTAX_BINARY + "' " + arguments + " >stdout.txt 2>stderr.txt </dev/null";
    const int status = std::system(line.c_str());
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const auto text = [](const char* name) {
        const std::vector<uint8_t> bytes = readFile(name);
        return std::string(bytes.begin(), bytes.end());
    };
    r.out = text("stdout.txt");
    r.err = text("stderr.txt");
    return r;
}

std::string updateText(int year) {
    const std::vector<uint8_t> bytes = readFile(QLPTAX_SOURCE_DIR "/data/updates/" + std::to_string(year) + ".dat");
    return std::string(bytes.begin(), bytes.end());
}

bool pathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<std::string> entriesOf(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

void putInt16(std::vector<uint8_t>& bytes, size_t offset, int value) {
    if (bytes.size() < offset + 2) bytes.resize(offset + 2, 0);
    bytes[offset] = static_cast<uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

void putInt32(std::vector<uint8_t>& bytes, size_t offset, int32_t value) {
    if (bytes.size() < offset + 4) bytes.resize(offset + 4, 0);
    const uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}

void putText(std::vector<uint8_t>& bytes, size_t offset, const std::string& text, size_t width) {
    if (bytes.size() < offset + width) bytes.resize(offset + width, 0);
    for (size_t i = 0; i < width; ++i) bytes[offset + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
}

std::vector<uint8_t> plainCommonRecord(const std::string& company, const std::string& dataPath) {
    std::vector<uint8_t> record(432, 0);
    putText(record, 0, company, 30);
    for (size_t offset : {30u, 60u, 90u}) putText(record, offset, "", 30);
    putText(record, 120, "", 10);
    putText(record, 130, dataPath, 20);
    putInt32(record, 150, 920101);
    for (int period = 0; period < 17; ++period) {
        putInt32(record, 154 + 8 * period, 920101 + 100 * (period % 12));
        putInt32(record, 158 + 8 * period, 920131 + 100 * (period % 12));
    }
    const size_t block = 290;
    putInt16(record, block + 0, 6);
    putInt16(record, block + 2, 12);
    putInt16(record, block + 4, 4);
    putInt16(record, block + 6, 2);
    const int pairs[][2] = {{1, 7}, {0, 7}, {1, 3}, {0, 3}, {7, 1}, {7, 4}, {14, 0}};
    for (int i = 0; i < 7; ++i) {
        putInt16(record, block + 71 + 4 * i, pairs[i][0]);
        putInt16(record, block + 73 + 4 * i, pairs[i][1]);
    }
    putInt16(record, block + 115, 0);
    putInt16(record, block + 117, 2);
    return record;
}

ProgramRig::ProgramRig() {
    p.settings.colours = ColourScheme::colour();
    p.console.currentColours = p.settings.colours.fieldColours;
    setColours(p.console, 1, 7);
    clearScreen(p.console);
}

std::vector<uint8_t> ProgramRig::snapshot() const {
    const uint8_t* memory = platform.screen().memory();
    return std::vector<uint8_t>(memory, memory + TextScreen::kBytes);
}

std::string rowText(const TextScreen& screen, int row, int fromCol, int toCol) {
    std::string text;
    for (int col = fromCol; col <= toCol; ++col) text.push_back(static_cast<char>(screen.charAt(row, col)));
    return text;
}

std::string attrRow(const TextScreen& screen, int row, const std::map<uint8_t, char>& legend, int fromCol, int toCol) {
    std::string text;
    for (int col = fromCol; col <= toCol; ++col) {
        auto it = legend.find(screen.attrAt(row, col));
        text.push_back(it == legend.end() ? '?' : it->second);
    }
    return text;
}

::testing::AssertionResult rowsEqual(const std::string& expected, const std::string& actual, int fromCol) {
    if (expected == actual) return ::testing::AssertionSuccess();
    size_t i = 0;
    while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) ++i;
    auto printable = [](const std::string& s) {
        std::string out;
        for (unsigned char c : s) out.push_back(c < 32 || c > 126 ? '.' : static_cast<char>(c));
        return out;
    };
    std::string ruler;
    for (size_t c = 0; c < std::max(expected.size(), actual.size()); ++c)
        ruler.push_back(static_cast<char>('0' + (fromCol + c) % 10));
    return ::testing::AssertionFailure()
           << "first difference at column " << (fromCol + static_cast<int>(i)) << " (expected byte "
           << (i < expected.size() ? static_cast<int>(static_cast<unsigned char>(expected[i])) : -1) << ", got "
           << (i < actual.size() ? static_cast<int>(static_cast<unsigned char>(actual[i])) : -1)
           << ")\n  ruler:    " << ruler << "\n  expected: " << printable(expected)
           << "\n  actual:   " << printable(actual) << "\n            " << std::string(i, ' ') << "^";
}

}  // namespace qlp::test
