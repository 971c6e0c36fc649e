// A report's line templates and the field texts that fill them: the layout
// read from built-in data, each template cut once into its verbatim pieces
// and its fields.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "taxdata/builtin_data.h"

namespace qlp {

// Field texts of one line: elements 1 to 10 (0 is not used), as the
// templates count their fields.
using FieldValues = std::array<std::string, 11>;

// The kind of a report line: a header, detail or footer template, a blank
// line, or a raw control text (no margin, no line end, not counted).
enum class LineKind { Header, Detail, Footer, Skip, Text };

// A report's templates, read from built-in data: a text field is a
// backslash, blanks and a backslash; everything else is printed verbatim.
struct ReportLayout {
    std::vector<std::string> headerLines;  // line n at index n - 1
    std::vector<std::string> detailLines;
    std::vector<std::string> footerLines;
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

// The templates of a layout, cut once when a report begins.
class ParsedLayout {
public:
    explicit ParsedLayout(const ReportLayout& layout);
    // The template of a line kind and number; an empty one for a line the
    // layout has no text for (and for blank lines and raw texts).
    const ParsedTemplate& line(LineKind kind, int number) const;

private:
    std::vector<ParsedTemplate> header_, detail_, footer_;
};

ParsedTemplate parseTemplate(std::string_view text);

// Appends a template with values(1)..values(count) in its fields, each
// left-aligned, blank-padded or cut to the field's width; fields without a
// value are blank.
void appendFilled(std::string& out, const ParsedTemplate& parsed, const FieldValues& values, int count);

// Reads a layout at position: a number not used, the counts of header,
// detail and footer lines, then the templates. False, with the layout empty,
// when the data there is not a layout.
bool loadReportLayout(ReportLayout& layout, const BuiltInData& data, size_t position);

// A template with values(1)..values(count) in its fields.
std::string fillTemplate(std::string_view text, const FieldValues& values, int count);

}  // namespace qlp
