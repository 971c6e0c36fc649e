#include "commands/print_tables.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "base/program_exit.h"
#include "base/text_helpers.h"
#include "commands/batch_platform.h"
#include "commands/table_file.h"
#include "core/file_checks.h"
#include "files/common_control_file.h"
#include "files/plain_common_file.h"
#include "report/print_options.h"
#include "report/tax_table_report.h"
#include "taxdata/catalogue_file.h"
#include "widgets/ui.h"

namespace qlp {

namespace {

// Far above the whole built-in report (about 300 KB); a user catalogue
// could make it larger, but not this large.
constexpr size_t kLargestReport = 256u << 20;

// The report is written where the File destination writes a user's file:
// through the DOS names of the platform, here a drive of its own mapped to a
// private temporary folder.
constexpr char kReportDrive = 'Q';
constexpr std::string_view kReportName = "Q:\\TABLES.PRN";

class TemporaryFolder {
public:
    TemporaryFolder() {
        std::error_code error;
        std::string pattern = (std::filesystem::temp_directory_path(error) / "qlptax-XXXXXX").string();
        if (error) pattern = "/tmp/qlptax-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The settings the interactive program would take: the extended layout when
// a "QLBNK.*" file is here, else the plain one (which has no printers). No
// COMMON.DAT at all leaves the defaults.
bool readPrinterSettings(Ui& p, std::string& reason) {
    p.settings.extendedLayout = fileExists(p, "QLBNK.*");
    if (!p.files().exists("COMMON.DAT")) return true;
    try {
        if (p.settings.extendedLayout) {
            readCommonControlFile(p);
        } else {
            readPlainCommonFile(p);
        }
    } catch (const ProgramExit& exit) {
        reason = exit.lines.empty() || exit.lines[0].empty() ? "COMMON.DAT cannot be used" : exit.lines[0];
        return false;
    } catch (const AnswerNeeded&) {
        reason = "COMMON.DAT cannot be opened";
        return false;
    }
    return true;
}

}  // namespace

bool parseTableRange(std::string_view text, PrintTablesRequest& request, std::string& error) {
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        error = "--range takes FROM:TO, e.g. --range AL:AM";
        return false;
    }
    request.fromCode = trimBlanks(text.substr(0, colon));
    const std::string to = trimBlanks(text.substr(colon + 1));
    request.toCode = to.empty() ? "ZZZZ" : to;
    return true;
}

bool printTables(const PrintTablesRequest& request, CatalogueSource catalogue, std::string& bytes, std::string& reason) {
    bytes.clear();
    BatchPlatform platform;
    Ui p(platform);
    useCatalogue(p, catalogue);
    if (!readPrinterSettings(p, reason)) return false;
    p.taxSet.version = request.version;
    fillCatalogueList(p);

    const TemporaryFolder folder;
    if (folder.path().empty()) {
        reason = "no temporary folder for the report";
        return false;
    }
    platform.files().mapDrive(kReportDrive, folder.path());
    PrintSelections selections;
    selections.fromCode = request.fromCode;
    selections.toCode = request.toCode;
    selections.destination = 1;
    selections.toFile = true;
    selections.deviceName = std::string(kReportName);

    TaxTableReportResult result;
    try {
        result = printTaxTableReport(p, selections);
    } catch (const AnswerNeeded&) {
        // A retry box: the output could not be opened, written or closed.
        reason = "the report could not be written: " + fileErrorText(p.printing.job.errorNumber);
        return false;
    }
    if (result.tablesPrinted == 0) {
        reason = "no tables selected, please try a different range";
        return false;
    }
    // The report was written here a moment ago; its length is what bounds
    // the read.
    std::vector<uint8_t> written;
    int64_t size = 0;
    if (const int error = platform.files().readStart(kReportName, kLargestReport, written, &size)) {
        reason = "the report could not be read back: " + fileErrorText(error);
        return false;
    }
    if (size > static_cast<int64_t>(written.size())) {
        reason = "the report is larger than this command writes";
        return false;
    }
    bytes.assign(written.begin(), written.end());
    return true;
}

}  // namespace qlp
