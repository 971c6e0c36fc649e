#include "commands/table_text.h"

#include <algorithm>

#include "base/amount_format.h"
#include "base/text_helpers.h"
#include "commands/output_sink.h"
#include "platform/cp437.h"
#include "report/report_writer.h"

namespace qlp {

namespace {

// A text without its trailing blanks.
std::string_view trimRight(std::string_view text) { return text.substr(0, text.find_last_not_of(' ') + 1); }

// Where the first field of a template ends (a legacy table leaves out what
// lies after it on the basis line, and the field itself on the limits line).
size_t afterFirstField(std::string_view pattern) {
    const size_t open = pattern.find('\\');
    const size_t close = open == std::string_view::npos ? open : pattern.find('\\', open + 1);
    return close == std::string_view::npos ? pattern.size() : close + 1;
}

std::string convertText(std::string_view bytes, bool keepControls) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto byte = static_cast<uint8_t>(c);
        const bool plain = keepControls ? byte < 0x80 : byte >= 0x20 && byte < 0x7F;
        appendUtf8(out, plain ? static_cast<char32_t>(byte) : cp437ToUnicode(byte));
    }
    return out;
}

// A text of the file as printableText makes it, straight into out.
void writePrintable(OutputSink& out, std::string_view bytes) {
    // In pieces that fit the buffer at the longest character (3 bytes).
    constexpr size_t kPiece = 1024;
    for (size_t from = 0; from < bytes.size(); from += kPiece) {
        const std::string_view piece = bytes.substr(from, kPiece);
        char* to = out.room(piece.size() * 3);
        for (const char c : piece) {
            const auto byte = static_cast<uint8_t>(c);
            if (byte >= 0x20 && byte < 0x7F) {
                *to++ = c;
                continue;
            }
            const char32_t ch = cp437ToUnicode(byte);
            if (ch < 0x80) {
                *to++ = static_cast<char>(ch);
            } else if (ch < 0x800) {
                *to++ = static_cast<char>(0xC0 | (ch >> 6));
                *to++ = static_cast<char>(0x80 | (ch & 0x3F));
            } else {
                *to++ = static_cast<char>(0xE0 | ((ch >> 12) & 0x0F));
                *to++ = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
                *to++ = static_cast<char>(0x80 | (ch & 0x3F));
            }
        }
        out.claim(to);
    }
}

// A line of the report made safe to print.
void writeLine(OutputSink& out, std::string_view text) {
    writePrintable(out, text);
    out << '\n';
}

// A label, the number right-aligned after it, and the unit.
void writeFicaLine(OutputSink& out, std::string_view label, std::string_view number, std::string_view unit = "") {
    const std::string_view shownLabel = label.substr(0, 22);
    (out << "  " << shownLabel).repeat(' ', 22 - shownLabel.size());
    out.repeat(' ', 12 - std::min<size_t>(number.size(), 12)) << number << unit << '\n';
}

}  // namespace

const std::array<FicaField, 10>& ficaFields() {
    static const std::array<FicaField, 10> fields{{
        {"ficaRate1", "FICA RATE 1:", &TaxTableSet::ficaRate1, true},
        {"ficaRate2", "FICA RATE 2:", &TaxTableSet::ficaRate2, true},
        {"ficaLimit", "FICA LIMIT:", &TaxTableSet::ficaLimit, false},
        {"ficaExtraLimit", "FICA EXTRA LIMIT:", &TaxTableSet::ficaExtraLimit, false},
        {"socialSecurityRate1", "SOC SEC RATE 1:", &TaxTableSet::socialSecurityRate1, true},
        {"socialSecurityRate2", "SOC SEC RATE 2:", &TaxTableSet::socialSecurityRate2, true},
        {"socialSecurityLimit", "SOC SEC LIMIT:", &TaxTableSet::socialSecurityLimit, false},
        {"medicareRate1", "MEDICARE RATE 1:", &TaxTableSet::medicareRate1, true},
        {"medicareRate2", "MEDICARE RATE 2:", &TaxTableSet::medicareRate2, true},
        {"medicareLimit", "MEDICARE LIMIT:", &TaxTableSet::medicareLimit, false},
    }};
    return fields;
}

int percentDecimals(TaxFileVersion version) { return version == TaxFileVersion::V26 ? 5 : 3; }

std::string amountText(int32_t value, std::string_view mask) { return trimBlanks(formatAmount(value, 0, mask)); }

std::string printableText(std::string_view bytes) { return convertText(bytes, false); }

std::string utf8Text(std::string_view bytes) { return convertText(bytes, true); }

bool bytesFromUtf8(std::string_view utf8, std::string& bytes, std::string& unknown) {
    bytes.clear();
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<uint8_t>(utf8[i]);
        const size_t length = lead < 0x80             ? 1
                              : (lead & 0xE0) == 0xC0 ? 2
                              : (lead & 0xF0) == 0xE0 ? 3
                              : (lead & 0xF8) == 0xF0 ? 4
                                                      : 0;
        if (length == 0 || i + length > utf8.size()) {
            unknown = "a malformed UTF-8 byte";
            return false;
        }
        char32_t ch = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<uint8_t>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) {
                unknown = "a malformed UTF-8 byte";
                return false;
            }
            ch = (ch << 6) | (next & 0x3F);
        }
        int byte = unicodeToCp437(ch);
        // The symbols the PC shows for control bytes stand for those bytes.
        for (int control = 1; byte < 0 && control < 0x80; control = control == 0x1F ? 0x7F : control + 1)
            if (cp437ToUnicode(static_cast<uint8_t>(control)) == ch) byte = control;
        if (byte < 0) {
            unknown = std::string(utf8.substr(i, length));
            return false;
        }
        bytes += static_cast<char>(byte);
        i += length;
    }
    return true;
}

std::string_view layoutName(TaxFileVersion version) { return version == TaxFileVersion::V26 ? "V26" : "V25"; }

std::string_view layoutMarker(TaxFileVersion version) {
    return version == TaxFileVersion::V26 ? "PRTAX.V26" : "PRTAX.V25";
}

int bracketsShown(const TaxTable& table, TaxFileVersion version) {
    const int inForce = bracketsInForce(table);
    return version == TaxFileVersion::V26 ? inForce : std::min(inForce, kLegacyBrackets);
}

void writeTableText(OutputSink& out, const TaxTable& table, TaxFileVersion version, const ReportLayout& layout) {
    // A catalogue from elsewhere brings its own templates: they are made safe
    // to print like the texts of the file.
    const bool current = version == TaxFileVersion::V26;
    std::string filled;
    const std::string_view basisPattern = headerTemplate(layout, 3);
    appendFilled(filled, parseTemplate(basisPattern), basisLineValues(table), 3);
    const std::string_view basisLine = filled;
    writeLine(out, trimRight(current ? basisLine : basisLine.substr(0, afterFirstField(basisPattern))));
    const std::string_view limitsPattern = headerTemplate(layout, 4);
    filled.clear();
    appendFilled(filled, parseTemplate(limitsPattern), limitsLineValues(table), 4);
    const std::string_view limitsLine = filled;
    if (current) {
        writeLine(out, trimRight(limitsLine));
    } else {
        // The template's indentation, then what follows the limit field.
        const size_t indent = std::min(limitsPattern.find_first_not_of(' '), limitsPattern.size());
        std::string_view rest = limitsLine.substr(std::min(afterFirstField(limitsPattern), limitsLine.size()));
        rest = trimRight(rest.substr(std::min(rest.find_first_not_of(' '), rest.size())));
        out.repeat(' ', indent);
        writeLine(out, rest);
    }
    for (size_t n = 5; n <= 7; ++n) writeLine(out, headerTemplate(layout, n));

    const ParsedTemplate bracketLine = parseTemplate(detailTemplate(layout, 1));
    const int brackets = bracketsShown(table, version);
    for (int k = 1; k <= brackets; ++k) {
        filled.clear();
        appendFilled(filled, bracketLine, storedBracketLineValues(table, k, version), 5);
        writeLine(out, trimRight(filled));
    }
}

void writeTaxSetText(std::ostream& stream, const TaxTableSet& set, CatalogueSource catalogue) {
    TaxState state;
    state.catalogue.source = catalogue;
    ReportLayout layout;
    loadTaxTableLayout(state, layout);

    OutputSink out(stream);
    out << "LAYOUT: " << layoutName(set.version) << (set.version == TaxFileVersion::V25 ? ", legacy" : "")
        << " (marker \"" << layoutMarker(set.version) << "\")\n";
    (out << "TABLES IN USE: ").number(set.tableCount) << "\n\n";

    out << "FICA, SOCIAL SECURITY AND MEDICARE\n";
    const AmountMask rate(kRateMask);
    const AmountMask limit(kLimitMask);
    std::string number;
    for (const FicaField& field : ficaFields()) {
        (field.isRate ? rate : limit).formatInto(number, set.*field.value);
        writeFicaLine(out, field.label, number, field.isRate ? " %" : "");
    }
    out << '\n';

    out << "CARRIED HEADER FIELDS\n";
    (out << "  NUMBERS: ").number(set.headerNumber1) << ", ";
    out.number(set.headerNumber2) << ", ";
    out.number(set.headerNumber3) << '\n';
    out << "  TEXTS: \"";
    writePrintable(out, trimBlanks(set.headerText1));
    out << "\", \"";
    writePrintable(out, trimBlanks(set.headerText2));
    out << "\"\n";

    for (int n = 1; n <= std::clamp<int>(set.tableCount, 0, kSlotCount); ++n) {
        const TaxTable& table = set.slots[n];
        (out << "\nSLOT ").number(n) << ": ";
        if (trimBlanks(table.name).empty()) {
            out << "(empty)\n";
            continue;
        }
        writeLine(out, table.name);
        writeTableText(out, table, set.version, layout);
    }
}

}  // namespace qlp
