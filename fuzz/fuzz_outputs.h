// Checks on what the table commands print: text that cannot act on a
// terminal, CSV whose rows all have the heading's fields, and a command run
// with its standard output and messages caught.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "commands/table_commands.h"
#include "fuzz_support.h"

namespace qlp::fuzz {

struct CommandRun {
    int status = 0;
    std::string out;
    std::string err;
};

inline CommandRun runCommand(const std::vector<std::string>& arguments,
                             CatalogueSource catalogue = builtInCatalogue()) {
    std::ostringstream out;
    std::ostringstream err;
    CommandRun run;
    run.status = runTableCommand(arguments, out, err, catalogue);
    run.out = out.str();
    run.err = err.str();
    return run;
}

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no
// surrogates, nothing above U+10FFFF.
inline bool validUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<uint8_t>(text[i]);
        size_t length = 1;
        uint32_t code = byte;
        if (byte >= 0xF0 && byte <= 0xF4) {
            length = 4;
            code = byte & 0x07u;
        } else if (byte >= 0xE0) {
            length = 3;
            code = byte & 0x0Fu;
        } else if (byte >= 0xC2 && byte < 0xE0) {
            length = 2;
            code = byte & 0x1Fu;
        } else if (byte >= 0x80) {
            return false;
        }
        if (i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<uint8_t>(text[i + k]);
            if ((next & 0xC0u) != 0x80u) return false;
            code = (code << 6) | (next & 0x3Fu);
        }
        if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        i += length;
    }
    return true;
}

// No byte below 32 but the line feed, and no DEL: nothing a terminal acts on.
inline bool onlyLineFeedControls(std::string_view text) {
    for (char c : text)
        if ((static_cast<uint8_t>(c) < 32 && c != '\n') || c == 127) return false;
    return true;
}

inline void requireTerminalSafe(std::string_view text, std::string_view what) {
    require(validUtf8(text), what);
    require(onlyLineFeedControls(text), what);
}

// The records of a CSV text (RFC 4180: quoted fields may hold commas,
// quotes doubled, and line breaks); false when a quote is left open or
// stray bytes follow a closing quote.
inline bool parseCsv(std::string_view text, std::vector<std::vector<std::string>>& records) {
    records.clear();
    std::vector<std::string> record;
    std::string field;
    bool quoted = false;
    bool closed = false;  // a quoted field has just ended
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c != '"') {
                field += c;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else {
                quoted = false;
                closed = true;
            }
            continue;
        }
        if (c == ',' || c == '\n') {
            record.push_back(std::move(field));
            field.clear();
            closed = false;
            if (c == '\n') {
                records.push_back(std::move(record));
                record.clear();
            }
        } else if (c == '"' && field.empty() && !closed) {
            quoted = true;
        } else if (closed) {
            return false;
        } else {
            field += c;
        }
    }
    return !quoted && field.empty() && record.empty();  // the text ends with its last line feed
}

// A CSV export: every record has as many fields as the heading.
inline void requireRectangularCsv(std::string_view text, std::string_view what) {
    std::vector<std::vector<std::string>> records;
    require(parseCsv(text, records), what);
    require(!records.empty(), what);
    for (const auto& record : records) require(record.size() == records[0].size(), what);
}

// A refusal: one line of message, nothing on standard output.
inline void requireOneLineRefusal(const CommandRun& run, std::string_view what) {
    require(run.out.empty(), what);
    require(!run.err.empty() && run.err.find('\n') == run.err.size() - 1, what);
}

}  // namespace qlp::fuzz
