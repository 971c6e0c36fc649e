#include "report/report_writer_fixture.h"

#include "core/program.h"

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

void TestPageHeader::printPageHeader(ReportWriter& writer, int pageNumber) {
    FieldValues v;
    v[1] = std::to_string(pageNumber);
    writer.printLine({LineKind::Header, 1, 1}, v);
    writer.printLine({LineKind::Header, 2, 1}, v);
}

WriterRig::WriterRig() {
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
    report = std::make_unique<ReportRun>(p, where, layout, printMode);
    report->writer().setPageHeader(&header);
    report->setLinesPerKeyPoll(linesPerKeyPoll);
    return lastStatus = report->begin();
}

PrintStatus WriterRig::detail(int n, int kept) {
    FieldValues v;
    v[1] = "L" + std::to_string(n);
    v[2] = "x";
    const ReportLine line{LineKind::Detail, 1, 2};
    lastStatus = kept > 0 ? writer().printLineKept(line, v, kept) : writer().printLine(line, v);
    return lastStatus;
}

std::string WriterRig::end() {
    std::string browse;
    lastStatus = report->end(browse);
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
