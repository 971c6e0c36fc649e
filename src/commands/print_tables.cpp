#include "commands/print_tables.h"

#include <limits>
#include <vector>

#include "base/settings.h"
#include "base/text_helpers.h"
#include "commands/table_commands.h"
#include "commands/table_file.h"
#include "files/common_control_file.h"
#include "platform/dos_error.h"
#include "platform/dos_files.h"
#include "report/output_destinations.h"
#include "report/report_writer.h"
#include "report/tax_table_report.h"
#include "taxdata/tax_file_v26.h"

namespace qlp {

namespace {

// The name the report is written under: a file of the user's, as the File
// destination writes one (pages counted out with blank lines).
constexpr std::string_view kReportName = "TABLES.PRN";

// Standard output as a report output.
class StreamOutput : public OutputDevice {
public:
    explicit StreamOutput(std::ostream& out) : out_(out) {}
    int write(std::string_view bytes) override {
        out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return out_ ? 0 : dos::kDeviceIoError;
    }
    int close() override {
        out_.flush();
        return out_ ? 0 : dos::kDeviceIoError;
    }

private:
    std::ostream& out_;
};

// The --output file: replaced when the report is complete, left as it was
// otherwise.
class ReplacedFile : public OutputDevice {
public:
    explicit ReplacedFile(std::unique_ptr<FileReplacement> file) : file_(std::move(file)) {}
    int write(std::string_view bytes) override { return file_->write(bytes); }
    int close() override { return file_->commit(); }

private:
    std::unique_ptr<FileReplacement> file_;
};

// Nobody is at the screen: an output error ends the run, and nothing else
// is ever asked.
class CommandLineUser : public ReportUser {
public:
    int error = 0;
    bool retryOutput(const PrintJob& job) override {
        error = job.errorNumber;
        return false;
    }
    bool cancelRequested() override { return false; }
    bool insertSheet() override { return true; }
    double freeBytes() override { return std::numeric_limits<double>::infinity(); }
    void noRoomNotice() override {}
    void reportCancelled(const PrintJob&) override {}
    void closeFailed(const PrintJob& job) override { error = job.errorNumber; }
};

// Why COMMON.DAT cannot be used, as the session words it.
std::string unusableCommonFile(const CommonFileOutcome& outcome) {
    switch (outcome.kind) {
    case DosEntryKind::Directory: return "COMMON.DAT is a directory, not a file";
    case DosEntryKind::Device: return "COMMON.DAT is a pipe or a device, not a file";
    case DosEntryKind::Other: return "COMMON.DAT cannot be looked at";
    default: break;
    }
    if (outcome.status == CommonFileStatus::TooShort) return commonFileTooShortText(outcome.size, outcome.needed);
    return "Error " + std::to_string(outcome.dosError) + " reading file COMMON.DAT.";
}

// The settings the interactive program would take (readCommonFile). No
// COMMON.DAT at all leaves the defaults; one that is no regular file, or
// cannot be read or decoded, is refused.
bool readPrinterSettings(DosFileSystem& files, Settings& settings, std::string& reason) {
    PackageSettings package;
    const CommonFileOutcome outcome = readCommonFile(files, settings, package);
    if (outcome.read() || outcome.status == CommonFileStatus::Missing) return true;
    reason = unusableCommonFile(outcome);
    return false;
}

// True when the file starts as a payroll tax table file does.
bool isTaxFile(DosFileSystem& files, const std::string& path) {
    std::vector<uint8_t> start;
    return readHostBytes(files, path, kTaxFileLayoutV26.marker.size(), start) == 0 && readTaxFileMarker(start).taxFile;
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

PrintTablesResult printTables(DosFileSystem& files, const PrintTablesRequest& request, CatalogueSource catalogue,
                              std::unique_ptr<OutputDevice> output, std::string& reason, int& error) {
    Settings settings;
    if (!readPrinterSettings(files, settings, reason)) return PrintTablesResult::Refused;
    TaxState state;
    useCatalogue(state, catalogue);
    state.taxSet.version = request.version;
    fillCatalogueList(state);
    ReportLayout layout;
    loadTaxTableLayout(state, layout);

    PrintJob job = selectDestination(settings, ReportDestination::file(std::string(kReportName)));
    applyPrinterSettings(settings, job);
    CommandLineUser user;
    ReportWriter writer(std::move(job), layout, user);
    writer.start(std::move(output), false);
    const int printed = printTaxTables(state, writer, layout, TableRange{request.fromCode, request.toCode});
    if (printed == 0 && user.error == 0) {
        writer.discard();
        reason = "no tables selected, please try a different range";
        return PrintTablesResult::Refused;
    }
    if (writer.finish() != PrintStatus::Done || user.error != 0) {
        writer.discard();
        error = user.error;
        reason = fileErrorText(user.error);
        return PrintTablesResult::OutputFailed;
    }
    return PrintTablesResult::Printed;
}

int printTablesCommand(const PrintTablesRequest& request, const std::string& outputPath, CatalogueSource catalogue,
                       std::ostream& out, std::ostream& err) {
    DosFileSystem files;
    std::unique_ptr<OutputDevice> output = std::make_unique<StreamOutput>(out);
    if (!outputPath.empty()) {
        if (isTaxFile(files, outputPath)) {
            err << "qlptax: " << outputPath << ": it is a payroll tax table file; an export never replaces one\n";
            return kCommandFailed;
        }
        std::unique_ptr<FileReplacement> file;
        if (const int error = files.beginHostReplacement(outputPath, file)) {
            err << "qlptax: " << outputPath << ": cannot write it: " << fileTroubleText(outputPath, error) << '\n';
            return kCommandFailed;
        }
        output = std::make_unique<ReplacedFile>(std::move(file));
    }
    std::string reason;
    int error = 0;
    switch (printTables(files, request, catalogue, std::move(output), reason, error)) {
    case PrintTablesResult::Printed: return kCommandDone;
    case PrintTablesResult::Refused: err << "qlptax: " << reason << '\n'; break;
    case PrintTablesResult::OutputFailed:
        if (outputPath.empty()) {
            err << "qlptax: cannot write to standard output\n";
        } else {
            err << "qlptax: " << outputPath << ": cannot write it: " << fileTroubleText(outputPath, error) << '\n';
        }
        break;
    }
    return kCommandFailed;
}

}  // namespace qlp
