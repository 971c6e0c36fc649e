// Whole sessions on the headless platform: random keys, now and then a disk
// fault injected before a key. Whatever happens, each company's PRTAX.DAT
// is byte for byte what it was when no save replaced it, decodes when one
// did, and no temporary file is left beside it.
#include <sys/stat.h>

#include <filesystem>

#include "base/settings.h"
#include "files/common_control_file.h"
#include "files/plain_common_file.h"
#include "fuzz_support.h"
#include "input/key_codes.h"
#include "platform/dos_error.h"
#include "platform/headless_platform.h"
#include "shell/main_flow.h"
#include "shell/startup.h"
#include "taxdata/tax_file_v25.h"
#include "taxdata/tax_file_v26.h"

namespace qlp {
namespace {

namespace fs = std::filesystem;

const int kKeys[] = {keys::kEnter,
                     keys::kEnter,
                     keys::kEnter,
                     keys::kEsc,
                     keys::kF10,
                     keys::kF10,
                     keys::kF1,
                     keys::kF2,
                     keys::kF3,
                     keys::kF4,
                     keys::kF5,
                     keys::kF9,
                     keys::kShiftF10,
                     keys::kShiftF3,
                     keys::kUp,
                     keys::kDown,
                     keys::kLeft,
                     keys::kRight,
                     keys::kHome,
                     keys::kEnd,
                     keys::kPgUp,
                     keys::kPgDn,
                     keys::kIns,
                     keys::kDel,
                     keys::kTab,
                     keys::kShiftTab,
                     keys::kBackspace,
                     keys::kSpace,
                     keys::kCtrlR,
                     keys::kAltA,
                     keys::kAltQ,
                     'Y',
                     'N',
                     'y',
                     'n',
                     'W',
                     'I',
                     'A',
                     'Z',
                     'M',
                     'D',
                     'F',
                     '0',
                     '1',
                     '2',
                     '3',
                     '4',
                     '9',
                     ':',
                     '-'};
const int kFaults[] = {dos::kDiskFull, dos::kWriteProtected, dos::kDriveNotReady, dos::kPathFileAccess,
                       dos::kDeviceIoError};

TaxTable table(const std::string& name) {
    TaxTable t;
    t.name = name;
    t.wageBasis = "0";
    t.exemption = 100000;
    t.brackets[1] = {kNoUpperBound, 0, 500000};
    t.note = std::string(49, '.');
    return t;
}

TaxTableSet company(TaxFileVersion version) {
    TaxTableSet set;
    set.version = version;
    set.ficaRate1 = 7650;
    set.slots[1] = table("FD010191: FEDERAL WITHHOLDING - SINGLE");
    set.slots[2] = table("FD020191: FEDERAL WITHHOLDING - MARRIED, JOINT");
    set.slots[3] = table("WI040191: WISCONSIN");
    set.slots[4] = table("LOCAL TABLE WITHOUT A CODE");
    set.tableCount = 4;
    return set;
}

struct Installation {
    std::vector<uint8_t> files[2];
    ino_t inodes[2] = {0, 0};

    explicit Installation(bool extended) {
        for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
        Settings settings;
        settings.companyName = "Harbor Lane Bakery";
        settings.dataPath = "CO1\\";
        settings.colours = ColourScheme::colour();
        settings.lastPeriod = 12;
        fuzz::writeFile("COMMON.DAT",
                        extended ? encodeExtendedCommonFile(settings) : encodePlainCommonRecord(settings));
        if (extended) fuzz::writeFile("QLBNK.DAT", nullptr, 0);
        std::vector<uint8_t> control(52 * 3, ' ');
        control[0] = 2;
        control[1] = 0;
        const std::string names[] = {"Harbor Lane Bakery", "Pine Ridge Tool Supply"};
        for (int i = 0; i < 2; ++i) {
            std::copy(names[i].begin(), names[i].end(), control.begin() + 52 * (i + 1));
            const std::string path = "CO" + std::to_string(i + 1) + "\\";
            std::copy(path.begin(), path.end(), control.begin() + 52 * (i + 1) + 31);
        }
        fuzz::writeFile("CONTROL.DAT", control);
        fs::create_directory("CO1");
        fs::create_directory("CO2");
        files[0] = encodeTaxFileV26(company(TaxFileVersion::V26), {});
        files[1] = encodeTaxFileV25(company(TaxFileVersion::V25), {});
        for (int i = 0; i < 2; ++i) {
            fuzz::writeFile(companyFile(i), files[i]);
            inodes[i] = inodeOf(companyFile(i));
        }
    }

    static std::string companyFile(int i) { return "CO" + std::to_string(i + 1) + "/PRTAX.DAT"; }
    static ino_t inodeOf(const std::string& path) {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
    }

    void check() const {
        for (int i = 0; i < 2; ++i) {
            const std::vector<uint8_t> now = fuzz::readFile(companyFile(i));
            if (inodeOf(companyFile(i)) == inodes[i]) {
                fuzz::require(now == files[i], "a file no save replaced is unchanged");
            } else {
                TaxTableSet set;
                const TaxFileStatus status = i == 0 ? decodeTaxFileV26(now, set) : decodeTaxFileV25(now, set);
                fuzz::require(status == TaxFileStatus::Read, "a saved file decodes");
            }
        }
        for (const auto& entry : fs::recursive_directory_iterator("."))
            fuzz::require(entry.path().filename().string().find(".new") == std::string::npos,
                          "no temporary file is left");
    }
};

}  // namespace
}  // namespace qlp

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qlp;
    fuzz::enterWorkDirectory();
    if (size == 0 || size > 400) return 0;
    const Installation installation(data[0] & 1);
    HeadlessPlatform platform;
    for (size_t i = 1; i < size; ++i) {
        const uint8_t b = data[i];
        if (b >= 0xF0 && i + 1 < size) {
            // A fault on the n-th file operation from the next key on.
            const int n = data[++i] % 8 + 1;
            const int error = kFaults[b % std::size(kFaults)];
            platform.check([&platform, n, error](const TextScreen&) { platform.files().failOperation(n, error); });
            continue;
        }
        platform.key(kKeys[b % std::size(kKeys)]);
    }
    try {
        runProgram(platform, "/NOPIC");
    } catch (const ScriptExhausted&) {
        // The keys ran out mid-session: like a user who walked away.
    }
    installation.check();
    return 0;
}
