#include "commands/table_export.h"

#include <algorithm>
#include <optional>
#include <sstream>
#include <vector>

#include "base/amount_format.h"
#include "base/text_helpers.h"
#include "commands/import_reader.h"
#include "commands/output_sink.h"
#include "commands/table_text.h"
#include "platform/cp437.h"
#include "taxdata/builtin_data.h"
#include "taxdata/catalogue.h"

namespace qlp {

namespace {

// Keys in the order written, so that an export reads like the file.
using Json = ExportJson;

constexpr int kMoneyDecimals = 2;
constexpr int kRateDecimals = 3;

Json scales(int percentDecimals) {
    return Json{{"money", kMoneyDecimals}, {"rate", kRateDecimals}, {"percent", percentDecimals}};
}

Json ficaJson(const TaxTableSet& set) {
    Json fica = Json::object();
    for (const FicaField& field : ficaFields()) fica[std::string(field.name)] = set.*field.value;
    return fica;
}

// A table; slot and note only for a company's tables, the current-only
// fields only where the layout has them.
Json tableJson(const TaxTable& table, TaxFileVersion version, std::optional<int> slot, bool withNote) {
    Json j = Json::object();
    if (slot) j["slot"] = *slot;
    j["code"] = utf8Text(tableCodeText(table.name));
    j["name"] = utf8Text(table.name);
    j["wageBasis"] = utf8Text(table.wageBasis);
    j["wageBasisText"] = std::string(wageBasisText(table.wageBasis));
    if (version == TaxFileVersion::V26) {
        j["basisPercent"] = table.basisPercent;
        j["amountType"] = utf8Text(table.amountType);
        j["limit"] = table.limit;
    }
    j["standardDeduction"] = table.standardDeduction;
    j["exemption"] = table.exemption;
    j["credit"] = table.credit;
    Json brackets = Json::array();
    const int count = bracketsShown(table, version);
    for (int k = 1; k <= count; ++k) {
        const TaxBracket& b = table.brackets[k];
        brackets.push_back(Json{{"over", k == 1 ? 0 : table.brackets[k - 1].notOver},
                                {"notOver", b.notOver},
                                {"base", b.baseAmount},
                                {"percent", b.percent}});
    }
    j["brackets"] = std::move(brackets);
    if (withNote) j["note"] = utf8Text(table.note);
    return j;
}

// A JSON document written member by member, as Json::dump(2) would write
// it whole, so that only one member (one table) is in memory at a time.
class JsonWriter {
public:
    explicit JsonWriter(OutputSink& out) : out_(out) { out_ << '{'; }
    void member(const std::string& key, const Json& value) {
        open(key);
        out_ << indented(value.dump(2), "  ");
    }
    void beginList(const std::string& key) {
        open(key);
        out_ << '[';
        listItems_ = 0;
    }
    void item(const Json& value) {
        beginItem();
        out_ << indented(value.dump(2), "    ");
    }
    // An item the caller writes itself, laid out as item() lays it out.
    OutputSink& beginItem() { return out_ << (listItems_++ ? ",\n    " : "\n    "); }
    void endList() { out_ << (listItems_ ? "\n  ]" : "]"); }
    void finish() { out_ << (members_ ? "\n}\n" : "}\n"); }

private:
    void open(const std::string& key) { out_ << (members_++ ? ",\n  " : "\n  ") << Json(key).dump() << ": "; }
    static std::string indented(const std::string& text, std::string_view indent) {
        std::string result;
        result.reserve(text.size());
        for (const char c : text) {
            result += c;
            if (c == '\n') result += indent;
        }
        return result;
    }
    OutputSink& out_;
    int members_ = 0;
    int listItems_ = 0;
};

// A table's code: its name up to the ":", blanks and tabs trimmed off the
// name first (as tableCodeText gives it, without a copy).
std::string_view codeOf(std::string_view name) {
    const size_t first = name.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    name = name.substr(first, name.find_last_not_of(" \t") - first + 1);
    return name.substr(0, std::min(name.find(':'), name.size()));
}

// A CSV field, added to out: the text through the code page with control
// bytes as the PC's symbols (CSV has no escapes, and a terminal must never
// take a byte of a file for a command), quoted when it holds a separator or
// a quote. The conversion never makes either, so the bytes tell.
void appendCsvField(std::string& out, std::string_view bytes) {
    const bool quoted = std::any_of(bytes.begin(), bytes.end(), [](char c) { return c == ',' || c == '"'; });
    if (quoted) out += '"';
    for (const char c : bytes) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            out += c;
            if (c == '"') out += '"';
        } else {
            appendUtf8(out, cp437ToUnicode(byte));
        }
    }
    if (quoted) out += '"';
}

void csvHeading(OutputSink& out, bool withSlot) {
    out << (withSlot ? "slot," : "")
        << "code,name,wageBasis,wageBasisText,basisPercent,amountType,limit,standardDeduction,exemption,credit,"
           "bracket,over,notOver,base,percent\n";
}

// One row per bracket in force; a legacy table leaves its current-only
// fields empty. What every row repeats is made once for the table, in
// opening (kept by the caller from table to table).
void csvTable(OutputSink& out, const TaxTable& table, TaxFileVersion version, std::optional<int> slot,
              std::string& opening) {
    const bool current = version == TaxFileVersion::V26;
    const int percent = percentDecimals(version);
    const int count = bracketsShown(table, version);
    opening.clear();
    if (slot) {
        appendDecimalText(opening, *slot, 0);
        opening += ',';
    }
    for (const std::string_view text : {codeOf(table.name), std::string_view(table.name),
                                        std::string_view(table.wageBasis), wageBasisText(table.wageBasis)}) {
        appendCsvField(opening, text);
        opening += ',';
    }
    if (current) {
        appendDecimalText(opening, table.basisPercent, 5);
        opening += ',';
        appendCsvField(opening, table.amountType);
        opening += ',';
        appendDecimalText(opening, table.limit, kMoneyDecimals);
    } else {
        opening += ",,";
    }
    for (const int32_t amount : {table.standardDeduction, table.exemption, table.credit}) {
        opening += ',';
        appendDecimalText(opening, amount, kMoneyDecimals);
    }
    opening += ',';
    for (int k = 1; k <= count; ++k) {
        const TaxBracket& b = table.brackets[k];
        (out << opening).number(k) << ',';
        out.decimal(k == 1 ? 0 : table.brackets[k - 1].notOver, kMoneyDecimals) << ',';
        out.decimal(b.notOver, kMoneyDecimals) << ',';
        out.decimal(b.baseAmount, kMoneyDecimals) << ',';
        out.decimal(b.percent, percent) << '\n';
    }
}

// A JSON string as Json::dump writes it: quotes, backslashes and control
// characters escaped, everything else as it is. With fromCodePage the text
// is the file's bytes, the bytes above 127 taken through the code page to
// UTF-8 (as utf8Text does); otherwise it is UTF-8 already.
void jsonString(OutputSink& out, std::string_view text, bool fromCodePage) {
    out << '"';
    // In pieces that fit the buffer at the longest escape of a byte.
    constexpr size_t kPiece = 1024;
    constexpr size_t kLongest = 6;
    for (size_t from = 0; from < text.size(); from += kPiece) {
        const std::string_view piece = text.substr(from, kPiece);
        char* const start = out.room(piece.size() * kLongest);
        char* to = start;
        for (const char c : piece) {
            const auto byte = static_cast<uint8_t>(c);
            if (byte >= 0x80 && fromCodePage) {
                const char32_t ch = cp437ToUnicode(byte);
                if (ch < 0x800) {
                    *to++ = static_cast<char>(0xC0 | (ch >> 6));
                } else {
                    *to++ = static_cast<char>(0xE0 | ((ch >> 12) & 0x0F));
                    *to++ = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
                }
                *to++ = static_cast<char>(0x80 | (ch & 0x3F));
                continue;
            }
            if (byte >= 0x20 && c != '"' && c != '\\') {
                *to++ = c;
                continue;
            }
            *to++ = '\\';
            switch (c) {
            case '"': *to++ = '"'; break;
            case '\\': *to++ = '\\'; break;
            case '\b': *to++ = 'b'; break;
            case '\f': *to++ = 'f'; break;
            case '\n': *to++ = 'n'; break;
            case '\r': *to++ = 'r'; break;
            case '\t': *to++ = 't'; break;
            default: {
                constexpr char kHex[] = "0123456789abcdef";
                for (const char digit : {'u', '0', '0', kHex[byte >> 4], kHex[byte & 0x0F]}) *to++ = digit;
            }
            }
        }
        out.claim(to);
    }
    out << '"';
}

// A built-in table as tableJson(table, V26, no slot, no note) writes it,
// indented as an item of the "tables" list, made straight into the output.
void builtInTableJson(OutputSink& out, const TaxTable& table) {
    const auto text = [&](std::string_view opening, std::string_view value, bool fromCodePage = true) {
        out << opening;
        jsonString(out, value, fromCodePage);
    };
    const auto number = [&](std::string_view opening, int64_t value) { (out << opening).number(value); };
    text("{\n      \"code\": ", codeOf(table.name));
    text(",\n      \"name\": ", table.name);
    text(",\n      \"wageBasis\": ", table.wageBasis);
    text(",\n      \"wageBasisText\": ", wageBasisText(table.wageBasis), false);
    number(",\n      \"basisPercent\": ", table.basisPercent);
    text(",\n      \"amountType\": ", table.amountType);
    number(",\n      \"limit\": ", table.limit);
    number(",\n      \"standardDeduction\": ", table.standardDeduction);
    number(",\n      \"exemption\": ", table.exemption);
    number(",\n      \"credit\": ", table.credit);
    const int count = bracketsShown(table, TaxFileVersion::V26);
    out << ",\n      \"brackets\": [";
    for (int k = 1; k <= count; ++k) {
        const TaxBracket& b = table.brackets[k];
        out << (k == 1 ? "\n        {\n          \"over\": " : ",\n        {\n          \"over\": ");
        out.number(k == 1 ? 0 : table.brackets[k - 1].notOver) << ",\n          \"notOver\": ";
        out.number(b.notOver) << ",\n          \"base\": ";
        out.number(b.baseAmount) << ",\n          \"percent\": ";
        out.number(b.percent) << "\n        }";
    }
    out << (count > 0 ? "\n      ]\n    }" : "]\n    }");
}

// The positions of the built-in tables in storage order: the federal
// tables, then the state and local ones.
std::vector<size_t> builtInPositions(CatalogueSource catalogue) {
    const CatalogueIndex& index = *catalogue.index;
    std::vector<size_t> positions = {index.federalTables[0], index.federalTables[1]};
    positions.insert(positions.end(), index.stateTables.begin(), index.stateTables.end());
    return positions;
}

// Calls each with every built-in table in storage order, one at a time.
template <typename Each>
void forEachBuiltInTable(CatalogueSource catalogue, Each each) {
    TaxState state;
    state.catalogue.source = catalogue;
    TaxTable table;
    for (const size_t position : builtInPositions(catalogue)) {
        readBuiltInTable(state, position, table);
        each(table);
    }
}

Json reservedJson(const std::vector<ReservedRun>& runs) {
    Json list = Json::array();
    for (const ReservedRun& run : runs) {
        Json j = Json{{"at", run.at}, {"file", hexText(run.file)}};
        if (!run.fields.empty()) j["fields"] = hexText(run.fields);
        list.push_back(std::move(j));
    }
    return list;
}

// A catalogue file item: a quoted text (a doubled quote for a quote) or a
// number.
void catalogueItem(OutputSink& out, const BuiltInData& data, size_t i) {
    std::string_view text;
    if (!data.textAt(i, text)) {
        out.number(data.number(i));
        return;
    }
    out << '"';
    for (size_t quote = text.find('"'); quote != std::string_view::npos; quote = text.find('"')) {
        out << text.substr(0, quote + 1) << '"';
        text.remove_prefix(quote + 1);
    }
    out << text << '"';
}

constexpr std::string_view kCatalogueOpening =
    "# A catalogue of the Payroll Tax Tables program (qlptax --export-builtin --format catalogue).";

// The whole catalogue, item by item, one per line: the reader takes it back
// to the same items, and so to the same tables, lists and layout. Every
// comment line of the data is written before the item it stood before, so
// that the notes it carries ("Not cumulative:", where a figure comes from)
// read back as they were; where the data has no comment, a heading opens
// each part, and a blank line each part and table.
void writeCatalogueFile(OutputSink& out, CatalogueSource catalogue) {
    const BuiltInData& data = *catalogue.data;
    const CatalogueIndex& index = *catalogue.index;
    const std::span<const DataComment> comments = data.comments();
    size_t next = 0;  // the next comment to write
    // A catalogue this program wrote opens with its own line already.
    bool reexport = false;
    if (!comments.empty()) {
        bool first = true;
        forEachCommentLine(comments.front(), [&](std::string_view line) {
            if (first) reexport = line == kCatalogueOpening;
            first = false;
        });
    }
    if (!reexport) out << kCatalogueOpening << "\n# The format is described in FORMAT.md.\n";
    // A blank line before each block of comment lines, but at the very start.
    const auto writeComments = [&](size_t item) {
        const size_t first = next;
        for (; next < comments.size() && comments[next].item <= item; ++next) {
            if (next > 0 || !reexport) out << '\n';
            forEachCommentLine(comments[next], [&](std::string_view line) { out << line << '\n'; });
        }
        return next > first;
    };
    const auto heading = [&](size_t item, const char* text) {
        if (!writeComments(item)) out << '\n' << text;
    };
    if (!writeComments(0) && !reexport) out << "\n# Release identification\n";
    // The items are visited in order, so the next state table is followed
    // along instead of being looked up for every item.
    auto nextState = index.stateTables.begin();
    const auto opensTable = [&](size_t i) {
        while (nextState != index.stateTables.end() && *nextState < i) ++nextState;
        return i == index.federalTables[0] || i == index.federalTables[1] || i == index.emptyTable ||
               (nextState != index.stateTables.end() && *nextState == i);
    };
    for (size_t i = 0; i < data.size(); ++i) {
        const bool section =
            i > index.endOfTables && data.isText(i) &&
            std::find(std::begin(kSectionLabels), std::end(kSectionLabels), data.text(i)) != std::end(kSectionLabels);
        if (i == 0) {
            // the release identification, above
        } else if (i == index.ficaBlock) {
            heading(i, "# FICA block\n");
        } else if (i == index.emptyTable) {
            heading(i, "# The empty table\n");
        } else if (i == index.endOfTables) {
            heading(i, "# End of the tables, then the sections\n");
        } else if (opensTable(i) || section) {
            heading(i, "");
        } else {
            writeComments(i);
        }
        catalogueItem(out, data, i);
        out << '\n';
    }
    writeComments(data.size());
}

}  // namespace

void writeTaxSetExport(std::ostream& stream, const TaxTableSet& set, ExportFormat format,
                       std::span<const uint8_t> fileBytes) {
    OutputSink out(stream);
    const int tableCount = std::clamp<int>(set.tableCount, 0, kSlotCount);
    const auto used = [&](int n) { return !trimBlanks(set.slots[n].name).empty(); };
    if (format != ExportFormat::Json) {
        csvHeading(out, true);
        std::string opening;
        for (int n = 1; n <= tableCount; ++n)
            if (used(n)) csvTable(out, set.slots[n], set.version, n, opening);
        return;
    }
    JsonWriter j(out);
    j.member("layout", std::string(layoutName(set.version)));
    j.member("marker", std::string(layoutMarker(set.version)));
    j.member("scales", scales(percentDecimals(set.version)));
    j.member("header", Json{{"headerNumber1", set.headerNumber1},
                            {"headerText1", utf8Text(set.headerText1)},
                            {"headerText2", utf8Text(set.headerText2)},
                            {"headerNumber2", set.headerNumber2},
                            {"headerNumber3", set.headerNumber3},
                            {"headerNote", utf8Text(set.headerNote)}});
    j.member("tableCount", set.tableCount);
    j.member("fica", ficaJson(set));
    // What an import of this export builds, table by table, so that the
    // reserved bytes are exactly what it cannot rebuild from the fields.
    TaxTableSet rebuilt = set;
    ImportProblems ignored;
    j.beginList("tables");
    for (int n = 1; n <= kSlotCount; ++n) {
        rebuilt.slots[n] = TaxTable{};
        if (n > tableCount || !used(n)) continue;
        const Json table = tableJson(set.slots[n], set.version, n, true);
        j.item(table);
        rebuilt.slots[n] = tableFromJson(table, set.version, "", ignored);
    }
    j.endList();
    if (!fileBytes.empty()) j.member("reserved", reservedJson(reservedRuns(fileBytes, rebuilt)));
    j.finish();
}

std::string exportTaxSet(const TaxTableSet& set, ExportFormat format, std::span<const uint8_t> fileBytes) {
    std::ostringstream out;
    writeTaxSetExport(out, set, format, fileBytes);
    return out.str();
}

void writeBuiltInExport(std::ostream& stream, ExportFormat format, CatalogueSource catalogue) {
    OutputSink out(stream);
    if (format == ExportFormat::Catalogue) {
        writeCatalogueFile(out, catalogue);
        return;
    }
    if (format == ExportFormat::Csv) {
        csvHeading(out, false);
        std::string opening;
        forEachBuiltInTable(catalogue, [&](const TaxTable& table) {
            csvTable(out, table, TaxFileVersion::V26, std::nullopt, opening);
        });
        return;
    }
    // The release identification opens the built-in data.
    DataCursor release(*catalogue.data);
    TaxState state;
    state.catalogue.source = catalogue;
    loadBuiltInFica(state);
    JsonWriter j(out);
    j.member("release", utf8Text(release.readText()));
    j.member("releaseDate", utf8Text(release.readText()));
    j.member("scales", scales(5));
    j.member("fica", ficaJson(state.taxSet));
    j.beginList("tables");
    forEachBuiltInTable(catalogue, [&](const TaxTable& table) {
        j.beginItem();
        builtInTableJson(out, table);
    });
    j.endList();
    j.finish();
}

std::string exportBuiltInTables(ExportFormat format, CatalogueSource catalogue) {
    std::ostringstream out;
    writeBuiltInExport(out, format, catalogue);
    return out.str();
}

}  // namespace qlp
