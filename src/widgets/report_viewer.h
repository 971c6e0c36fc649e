// The report viewer: a full-screen browser over a report file of fixed-width
// lines, 20 lines a page, reading only the lines it shows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qlp {

struct Ui;

// The shape of a browse file as the viewer reads it: every line as long as
// the first one and ended by CR LF.
struct BrowseFileShape {
    int recordLength = 0;   // length of the first line + 2
    int64_t lineCount = 0;  // (size + 1) / recordLength, halves to even
};

// The shape for a first line of that length and a file of that size.
BrowseFileShape browseFileShape(size_t firstLineLength, int64_t fileSize);

// The title as the viewer shows it: " REPORT" appended unless it holds
// "REPORT" already.
std::string reportViewTitle(std::string_view title);

// Shows the file until Esc or F10. A file whose first line has fewer than 10
// characters is refused with "Bad browse file" and kept; otherwise the file
// is deleted at the end when deleteFile is set. Leaves the screen as the
// viewer drew it and the function-key set saved once (pushKeys): both are
// the caller's to restore. True when the file was shown (and the keys saved).
bool viewReport(Ui& p, std::string_view fileName, std::string_view title, bool deleteFile);

}  // namespace qlp
