// qlptax-demo: writes a demo installation of the package into a directory:
// COMMON.DAT, CONTROL.DAT with its companies, a data directory per company
// with its PRTAX.DAT, and the help files installed with the program.
//
//   qlptax-demo [--extended] [--force] DIR
//
// A folder that holds COMMON.DAT, CONTROL.DAT or one of the demo's company
// folders already is left alone unless --force is given.
// --extended writes COMMON.DAT in the extended layout and a QLBNK.DAT beside
// it, which selects the 26-slot session.
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/settings.h"
#include "files/common_control_file.h"
#include "files/plain_common_file.h"
#include "platform/dos_files.h"
#include "platform/headless_platform.h"
#include "platform/program_location.h"
#include "shell/startup.h"
#include "taxdata/builtin_data.h"
#include "taxdata/catalogue.h"
#include "taxdata/tax_file_v25.h"
#include "taxdata/tax_file_v26.h"
#include "widgets/ui.h"

namespace {

using qlp::DosFileSystem;

struct DemoCompany {
    const char* name;
    const char* dataPath;
};

constexpr DemoCompany kCompanies[] = {
    {"Harbor Lane Bakery", "CO1\\"},
    {"Pine Ridge Tool Supply", "CO2\\"},
};

void putText(std::vector<uint8_t>& bytes, size_t offset, const std::string& text, size_t width) {
    for (size_t i = 0; i < width; ++i) bytes[offset + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
}

std::vector<uint8_t> controlFile() {
    constexpr size_t kRecord = 52;
    const size_t count = std::size(kCompanies);
    std::vector<uint8_t> bytes(kRecord * (count + 1), ' ');
    bytes[0] = static_cast<uint8_t>(count);
    bytes[1] = 0;
    putText(bytes, 2, "QLBCTRL", 8);
    putText(bytes, 10, "0001", 4);
    for (size_t i = 0; i < count; ++i) {
        const size_t record = kRecord * (i + 1);
        putText(bytes, record, kCompanies[i].name, 30);
        putText(bytes, record + 31, kCompanies[i].dataPath, 21);
    }
    return bytes;
}

qlp::Settings demoSettings() {
    qlp::Settings s;
    s.companyName = kCompanies[0].name;
    s.dataPath = kCompanies[0].dataPath;
    s.workingDate = 920615;
    s.colours = qlp::ColourScheme::colour();
    s.codeFieldDigits = 4;
    // Period 0 is December 1991; periods 1 to 12 the months of 1992.
    constexpr int kMonthEnd[] = {31, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    s.periodStart[0] = 911201;
    s.periodEnd[0] = 911231;
    for (int month = 1; month <= 12; ++month) {
        s.periodStart[month] = 920000 + month * 100 + 1;
        s.periodEnd[month] = 920000 + month * 100 + kMonthEnd[month];
    }
    s.currentPeriod = 6;
    s.lastPeriod = 12;
    return s;
}

// A company's tax tables as the payroll program would have them: the
// built-in FICA values and federal tables, and a few state and local tables.
qlp::TaxTableSet companyTables(qlp::TaxFileVersion version, const std::vector<const char*>& keys, bool localTable) {
    qlp::HeadlessPlatform platform;
    qlp::Ui p(platform);
    qlp::TaxTableSet& set = p.taxSet;
    set.version = version;
    set.headerText1 = "DEMO";
    qlp::loadBuiltInFica(p);
    for (int which : {1, 2}) {
        qlp::installBuiltInTable(p, which, qlp::federalTable(p, which));
    }
    int slot = 3;
    for (const char* key : keys) {
        if (const qlp::TableFind find = qlp::findBuiltInTable(p, key, ""); find.found())
            qlp::installBuiltInTable(p, slot++, find.table);
    }
    if (localTable) {
        // A table set up by hand in the payroll program: its name has no
        // colon, so the catalogue never replaces it.
        qlp::TaxTable& table = set.slots[slot++];
        table.name = "HARBOR CITY OCCUPATIONAL PRIVILEGE TAX";
        table.wageBasis = "0";
        table.amountType = "0";
        table.brackets[1] = {qlp::kNoUpperBound, 0, 100000};
    }
    set.tableCount = static_cast<int16_t>(slot - 1);
    return set;
}

int writeFile(DosFileSystem& files, const std::string& name, const std::vector<uint8_t>& bytes) {
    int error = files.replaceContents(name, bytes);
    if (error != 0) std::fprintf(stderr, "qlptax-demo: cannot write %s (DOS error %d)\n", name.c_str(), error);
    return error;
}

// The names that make a folder an installation of the package already:
// the demo writes nothing over them unless told to.
std::string existingInstallationFile(const std::filesystem::path& dir) {
    std::error_code error;
    std::vector<std::string> taken = {"COMMON.DAT", "CONTROL.DAT"};
    for (const DemoCompany& company : kCompanies) {
        std::string folder = company.dataPath;
        folder.pop_back();
        taken.push_back(folder);
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        // DOS names: the package finds them whatever their letter case.
        std::string name = entry.path().filename().string();
        std::string upper = name;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (std::find(taken.begin(), taken.end(), upper) != taken.end()) return name;
    }
    return {};
}

std::string versionText() {
    return "qlptax-demo " + qlp::DataCursor(qlp::BuiltInData::instance(), 0).readText() +
           "\nCopyright (c) 2026 The qlptax developers.\n"
           "License MIT: <https://opensource.org/licenses/MIT>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.";
}

struct DemoOptions {
    std::string dir;
    bool extended = false;
    bool force = false;
};

// The command line; returns the exit status when the program ends here
// (help, version, a usage error), or -1 to go on.
// Laid out as qlptax --help: the usage, what it does, the options.
std::string helpText() {
    return "Usage: qlptax-demo [OPTION]... DIR\n"
           "\n"
           "Writes a demo installation of the package into DIR (created when it does not\n"
           "exist): COMMON.DAT, CONTROL.DAT with two companies, their data folders with a\n"
           "PRTAX.DAT each, and the help files. Then run qlptax in DIR; to print without a\n"
           "print spooler, send the printer to a file:\n"
           "  cd DIR && qlptax --device LPT1=LPT1.TXT\n"
           "\n"
           "  --extended            COMMON.DAT in the extended layout and a QLBNK.DAT:\n"
           "                        26 table slots\n"
           "  --force               write over an installation already in DIR\n"
           "  -h, --help            show this text and exit\n"
           "  -V, --version         show the version and exit\n"
           "\n"
           "Exit status: 0 written, 1 DIR holds an installation already or could not be\n"
           "written, 2 a wrong command line.\n";
}

int parseCommandLine(int argc, char** argv, DemoOptions& options) {
    CLI::App app{"", "qlptax-demo"};
    app.set_help_flag("-h,--help", "show this help and exit");
    app.set_version_flag("-V,--version", versionText(), "show the version and exit");
    app.add_option("DIR", options.dir, "the folder to write the demo installation into")->required();
    app.add_flag("--extended", options.extended, "COMMON.DAT in the extended layout and a QLBNK.DAT: 26 table slots");
    app.add_flag("--force", options.force, "write over an installation already in DIR");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(helpText().c_str(), stdout);
        return 0;
    } catch (const CLI::CallForVersion&) {
        std::printf("%s\n", versionText().c_str());
        return 0;
    } catch (const CLI::ParseError& error) {
        std::fprintf(stderr, "qlptax-demo: %s\nTry 'qlptax-demo --help' for more information.\n", error.what());
        return 2;
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    DemoOptions options;
    if (const int status = parseCommandLine(argc, argv, options); status >= 0) return status;
    const std::string& dir = options.dir;
    if (!options.force) {
        const std::string existing = existingInstallationFile(dir);
        if (!existing.empty()) {
            std::fprintf(stderr, "qlptax-demo: %s/%s already exists: give --force to write the demo over it\n", dir.c_str(),
                         existing.c_str());
            return 1;
        }
    }
    const bool extended = options.extended;
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error || ::chdir(dir.c_str()) != 0) {
        std::fprintf(stderr, "qlptax-demo: cannot use directory %s\n", dir.c_str());
        return 1;
    }

    DosFileSystem files;
    int failures = 0;
    const qlp::Settings settings = demoSettings();
    if (extended) {
        failures += writeFile(files, "COMMON.DAT", qlp::encodeExtendedCommonFile(settings)) != 0;
        failures += writeFile(files, "QLBNK.DAT", {}) != 0;
    } else {
        failures += writeFile(files, "COMMON.DAT", qlp::encodePlainCommonRecord(settings)) != 0;
    }
    failures += writeFile(files, "CONTROL.DAT", controlFile()) != 0;
    for (const DemoCompany& company : kCompanies) {
        std::string path = company.dataPath;
        path.pop_back();
        std::filesystem::create_directories(path, error);
    }
    const qlp::TaxTableSet current = companyTables(qlp::TaxFileVersion::V26, {"WI01", "WI04", "MN01"}, true);
    const qlp::TaxTableSet legacy = companyTables(qlp::TaxFileVersion::V25, {"AZ01", "CT09"}, false);
    failures += writeFile(files, std::string(kCompanies[0].dataPath) + "PRTAX.DAT", qlp::encodeTaxFileV26(current, {})) != 0;
    failures += writeFile(files, std::string(kCompanies[1].dataPath) + "PRTAX.DAT", qlp::encodeTaxFileV25(legacy, {})) != 0;

    // The help files installed beside the tool; a tool run from its build
    // folder takes them from the source tree.
    std::filesystem::path helpSource = qlp::installedDataDirectory();
    if (helpSource.empty()) helpSource = std::filesystem::path(QLPTAX_SOURCE_DIR) / "help";
    std::filesystem::directory_iterator helpFiles(helpSource, error);
    if (error) {
        std::fprintf(stderr, "qlptax-demo: cannot read the help files in %s\n", helpSource.c_str());
        ++failures;
    }
    for (const auto& entry : helpFiles) {
        if (entry.path().extension() != ".HLP") continue;
        std::filesystem::copy_file(entry.path(), entry.path().filename(), std::filesystem::copy_options::overwrite_existing, error);
        if (error) {
            std::fprintf(stderr, "qlptax-demo: cannot copy %s\n", entry.path().c_str());
            ++failures;
        }
    }
    if (failures == 0) {
        std::printf("Demo installation written to %s\n", dir.c_str());
        std::printf("Printing without a print spooler: cd %s && qlptax --device LPT1=LPT1.TXT\n", dir.c_str());
    }
    return failures == 0 ? 0 : 1;
}
