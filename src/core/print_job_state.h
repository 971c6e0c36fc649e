// State of the report writer: the print job of the report being written, the
// report's line templates, the field texts shared by the report and the
// writer, and the open output. The routines live in report/.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace qlp {

struct Program;

// Elements 1 to 10 (0 is not used).
using FieldValues = std::array<std::string, 11>;

// A report's templates, read from built-in data: a text field is a
// backslash, blanks and a backslash; everything else is printed verbatim.
struct ReportLayout {
    std::vector<std::string> headerLines;  // line n at index n - 1
    std::vector<std::string> detailLines;
    std::vector<std::string> footerLines;
};

struct PrintJob {
    int destination = 1;  // 0 screen, 1 printer 1 (or a user file), 2 printer 2
    std::string deviceName;
    int printMode = 2;
    int pageLength = 66;
    int lastLine = 66;
    int lineOnPage = 0;
    int column = 0;
    std::string leftMargin;
    std::string lineEnd;
    std::string pageEject;
    int pageNumber = 1;
    bool cancelled = false;
    bool reportStarted = false;
    bool outOfSpace = false;  // never cleared once set
    int openStatus = 0;
    int errorNumber = 0;
    std::string errorText;
};

// A template cut into its verbatim pieces and its fields.
struct TemplatePiece {
    std::string text;    // written verbatim
    int fieldWidth = 0;  // > 0: a field of that width follows the text
};
struct ParsedTemplate {
    std::vector<TemplatePiece> pieces;
    size_t width = 0;  // characters of the template
};

struct PrintJobState {
    PrintJob job;
    ReportLayout layout;
    FieldValues fieldValues;
    // Prints the report's page header; called by newPage.
    std::function<void()> pageHeader;

    // The layout's templates cut into pieces when the report begins.
    std::vector<ParsedTemplate> parsedHeader, parsedDetail, parsedFooter;

    // The open output and what has been composed but not yet sent to it.
    std::unique_ptr<OutputDevice> output;
    std::string pending;
    bool deviceOutput = false;  // a device gets every line as it is made

    // Lines on the page when its header was done (what a page can hold under
    // its header is lastLine minus this), and the kept count a line that
    // continues the last kept group would carry.
    int bodyStart = 0;
    int nextKeptInGroup = -1;
    bool inPageHeader = false;

    // Disk check of the screen destination: free bytes seen at the last check
    // and bytes composed since then.
    double freeAtCheck = 0;
    double writtenSinceCheck = 0;
    bool diskChecked = false;

    // The keyboard is polled for ESC or F10 at most once in this many
    // milliseconds (0: after every line).
    int keyPollMs = 20;
    std::chrono::steady_clock::time_point lastKeyPoll{};
};

}  // namespace qlp
