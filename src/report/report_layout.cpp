#include "report/report_layout.h"

#include <algorithm>
#include <stdexcept>

namespace qlp {

namespace {

std::vector<ParsedTemplate> parseAll(const std::vector<std::string>& lines) {
    std::vector<ParsedTemplate> parsed;
    parsed.reserve(lines.size());
    for (const std::string& line : lines) parsed.push_back(parseTemplate(line));
    return parsed;
}

}  // namespace

ParsedLayout::ParsedLayout(const ReportLayout& layout)
    : header_(parseAll(layout.headerLines)),
      detail_(parseAll(layout.detailLines)),
      footer_(parseAll(layout.footerLines)) {}

const ParsedTemplate& ParsedLayout::line(LineKind kind, int number) const {
    static const ParsedTemplate kEmpty;
    const std::vector<ParsedTemplate>* lines = nullptr;
    if (kind == LineKind::Header)
        lines = &header_;
    else if (kind == LineKind::Detail)
        lines = &detail_;
    else if (kind == LineKind::Footer)
        lines = &footer_;
    if (lines == nullptr || number < 1 || static_cast<size_t>(number) > lines->size()) return kEmpty;
    return (*lines)[static_cast<size_t>(number) - 1];
}

ParsedTemplate parseTemplate(std::string_view text) {
    ParsedTemplate parsed;
    parsed.width = text.size();
    std::string literal;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\\') {
            const size_t close = text.find('\\', i + 1);
            if (close != std::string_view::npos &&
                text.substr(i + 1, close - i - 1).find_first_not_of(' ') == std::string_view::npos) {
                parsed.pieces.push_back({std::move(literal), static_cast<int>(close - i + 1)});
                literal.clear();
                i = close + 1;
                continue;
            }
        }
        literal += text[i++];
    }
    if (!literal.empty()) parsed.pieces.push_back({std::move(literal), 0});
    return parsed;
}

void appendFilled(std::string& out, const ParsedTemplate& parsed, const FieldValues& values, int count) {
    // Blanks as wide as the pieces first, then the verbatim texts and the
    // values over them.
    size_t lineWidth = 0;
    for (const TemplatePiece& piece : parsed.pieces)
        lineWidth += piece.text.size() + static_cast<size_t>(piece.fieldWidth);
    const size_t start = out.size();
    out.resize(start + lineWidth, ' ');
    char* at = out.data() + start;
    int field = 0;
    for (const TemplatePiece& piece : parsed.pieces) {
        at = std::copy(piece.text.begin(), piece.text.end(), at);
        if (piece.fieldWidth == 0) continue;
        ++field;
        const auto width = static_cast<size_t>(piece.fieldWidth);
        if (field <= count) {
            const std::string& value = values[static_cast<size_t>(field)];
            std::copy_n(value.begin(), std::min(value.size(), width), at);
        }
        at += width;
    }
}

bool loadReportLayout(ReportLayout& layout, const BuiltInData& data, size_t position) {
    layout = ReportLayout{};
    try {
        DataCursor cursor(data, position);
        cursor.readNumber();
        const int32_t counts[3] = {cursor.readNumber(), cursor.readNumber(), cursor.readNumber()};
        std::vector<std::string>* lists[3] = {&layout.headerLines, &layout.detailLines, &layout.footerLines};
        for (int i = 0; i < 3; ++i) {
            if (counts[i] < 0 || static_cast<size_t>(counts[i]) > data.size()) throw std::out_of_range("layout count");
            for (int32_t n = 0; n < counts[i]; ++n) lists[i]->push_back(cursor.readText());
        }
    } catch (const std::out_of_range&) {
        layout = ReportLayout{};
        return false;
    }
    return true;
}

std::string fillTemplate(std::string_view text, const FieldValues& values, int count) {
    std::string out;
    appendFilled(out, parseTemplate(text), values, count);
    return out;
}

}  // namespace qlp
