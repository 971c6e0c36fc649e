#include "report/report_writer_fixture.h"

#include "widgets/ui.h"

namespace qlp::test {

ReportLayout testLayout() {
    ReportLayout layout;
    layout.headerLines = {"PAGE \\  \\", "----"};
    layout.detailLines = {"\\    \\|\\  \\", "\\" + std::string(77, ' ') + "\\"};
    return layout;
}

std::string crlf(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\r\n";
    return out;
}

std::string pad79(const std::string& line) { return line + std::string(line.size() < 79 ? 79 - line.size() : 0, ' '); }

namespace {
void testPageHeader(Ui& p) {
    FieldValues& v = p.printing.fieldValues;
    v[1] = std::to_string(p.printing.job.pageNumber);
    int line = 1;
    int count = 1;
    printLine(p, "HDR", line, count, v);
    line = 2;
    printLine(p, "HDR", line, count, v);
    ++p.printing.job.pageNumber;
}
}  // namespace

WriterRig::WriterRig() {
    p.printing.keyPollMs = 0;
    PrinterSetup& lpt = p.settings.printers[1];
    lpt.portCode = 1;
    lpt.pageLength = 10;
    lpt.lastLine = 8;
    lpt.pageEjectText = "";
    lpt.lineEndText = "";
    lpt.paperType = "D";
    p.settings.printModes[1] = {0, 0, "M1"};
    p.settings.printModes[2] = {2, 1, "M2"};
}

PrintStatus WriterRig::begin(const ReportDestination& where, int printMode) {
    return lastStatus = beginReport(p, where, testLayout(), testPageHeader, printMode);
}

PrintStatus WriterRig::detail(int n, int kept) {
    FieldValues& v = p.printing.fieldValues;
    v[1] = "L" + std::to_string(n);
    v[2] = "x";
    int line = 1;
    int count = 2;
    lastStatus = kept > 0 ? printLineKept(p, "DET", line, count, v, kept) : printLine(p, "DET", line, count, v);
    return lastStatus;
}

std::string WriterRig::end() {
    std::string browse;
    lastStatus = endReport(p, browse);
    return browse;
}

void WriterRig::run(const ReportDestination& where, const std::vector<int>& linesPerPage, int printMode) {
    begin(where, printMode);
    int n = 0;
    for (int lines : linesPerPage) {
        page();
        for (int i = 0; i < lines; ++i) detail(++n);
    }
    end();
}

std::string WriterRig::file(const std::string& name) const {
    const std::string path = dir.file(name);
    if (!pathExists(path)) return "(missing)";
    const std::vector<uint8_t> bytes = readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace qlp::test
