#include "commands/import_reader.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>

#include "base/text_helpers.h"
#include "commands/decimal_input.h"
#include "commands/table_text.h"
#include "taxdata/tax_file_v25.h"
#include "taxdata/tax_file_v26.h"

namespace qlp {

namespace {

const TaxFileLayout& layoutOf(TaxFileVersion version) {
    return version == TaxFileVersion::V26 ? kTaxFileLayoutV26 : kTaxFileLayoutV25;
}

}  // namespace

std::string tableCodeText(std::string_view name) {
    const std::string trimmed = trimBlanks(name);
    return trimmed.substr(0, std::min(trimmed.find(':'), trimmed.size()));
}

namespace {

// A text of the input as the bytes of the file: through the code page, and
// no wider than its field.
bool fileText(const std::string& utf8, size_t width, const std::string& where, ImportProblems& problems,
              std::string& bytes) {
    std::string unknown;
    if (!bytesFromUtf8(utf8, bytes, unknown)) {
        problems.add(where, "holds " + (unknown.size() > 1 ? "\"" + unknown + "\", which code page 437 has no byte for"
                                                           : unknown));
        return false;
    }
    if (bytes.size() > width) {
        problems.add(where, std::to_string(bytes.size()) + " characters, the file holds " + std::to_string(width));
        return false;
    }
    return true;
}

// Equal values, the members of objects in any order.
bool sameValue(const ExportJson& a, const ExportJson& b) {
    if (!a.is_object() || !b.is_object()) return a == b;
    if (a.size() != b.size()) return false;
    for (const auto& member : a.items())
        if (!b.contains(member.key()) || !sameValue(member.value(), b.at(member.key()))) return false;
    return true;
}

// Reads the members of one JSON object, each problem naming the member.
class JsonFields {
public:
    JsonFields(const ExportJson& j, std::string where, ImportProblems& problems)
        : j_(j), where_(std::move(where)), problems_(problems) {}

    bool has(const char* key) const { return j_.is_object() && j_.contains(key); }
    std::string at(const char* key) const { return where_ + ", " + key; }

    int64_t number(const char* key, int64_t low = std::numeric_limits<int32_t>::min(),
                   int64_t high = std::numeric_limits<int32_t>::max()) {
        if (!has(key)) {
            problems_.add(at(key), "missing");
            return 0;
        }
        const ExportJson& v = j_.at(key);
        if (!v.is_number_integer() || (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(high))) {
            problems_.add(at(key), "not a whole number from " + std::to_string(low) + " to " + std::to_string(high));
            return 0;
        }
        const int64_t value = v.get<int64_t>();
        if (value < low || value > high) {
            problems_.add(at(key),
                          std::to_string(value) + " is outside " + std::to_string(low) + " to " + std::to_string(high));
            return 0;
        }
        return value;
    }
    int32_t int32(const char* key) { return static_cast<int32_t>(number(key)); }

    // A member the import does not take would be dropped without a word.
    void onlyKnown(std::initializer_list<std::string_view> keys) {
        if (!j_.is_object()) {
            if (!j_.is_null()) problems_.add(where_, "not an object");
            return;
        }
        for (const auto& member : j_.items())
            if (std::find(keys.begin(), keys.end(), member.key()) == keys.end())
                problems_.add(where_ + ", " + member.key(), "not a field of an export of qlptax");
    }

    // A derived member, when given, must be what the import works out.
    void derived(const char* key, const ExportJson& expected, const std::string& from) {
        if (has(key) && !sameValue(j_.at(key), expected))
            problems_.add(at(key), j_.at(key).dump() + " is not " + expected.dump() + ", which " + from +
                                       " gives; the import works it out from " + from);
    }

    std::string text(const char* key, size_t width) {
        std::string bytes;
        if (!has(key)) {
            problems_.add(at(key), "missing");
        } else if (!j_.at(key).is_string()) {
            problems_.add(at(key), "not a text");
        } else {
            fileText(j_.at(key).get<std::string>(), width, at(key), problems_, bytes);
        }
        return bytes;
    }

private:
    const ExportJson& j_;
    std::string where_;
    ImportProblems& problems_;
};

void readBrackets(const ExportJson& j, const TaxFileLayout& layout, const std::string& where, TaxTable& table,
                  ImportProblems& problems) {
    if (!j.contains("brackets") || !j.at("brackets").is_array() || j.at("brackets").empty()) {
        problems.add(where + ", brackets", "missing, or no bracket");
        return;
    }
    const ExportJson& brackets = j.at("brackets");
    if (brackets.size() > static_cast<size_t>(layout.brackets)) {
        problems.add(where + ", brackets", std::to_string(brackets.size()) + " brackets, a " +
                                               (layout.currentFields ? "" : "legacy ") + "file holds " +
                                               std::to_string(layout.brackets));
        return;
    }
    for (size_t k = 0; k < brackets.size(); ++k) {
        JsonFields b(brackets[k], where + ", BRACKET " + std::to_string(k + 1), problems);
        b.onlyKnown({"over", "notOver", "base", "percent"});
        TaxBracket& bracket = table.brackets[k + 1];
        bracket.notOver = b.int32("notOver");
        bracket.baseAmount = b.int32("base");
        bracket.percent = b.int32("percent");
        b.derived("over", k == 0 ? 0 : table.brackets[k].notOver,
                  k == 0 ? std::string("the first bracket") : "notOver of bracket " + std::to_string(k));
    }
}

// The fields of a set's header and FICA block.
void readHeader(const ExportJson& doc, const TaxFileLayout& layout, TaxTableSet& set, ImportProblems& problems) {
    const ExportJson empty = ExportJson::object();
    const ExportJson& header = doc.contains("header") ? doc.at("header") : empty;
    JsonFields h(header, "header", problems);
    h.onlyKnown({"headerNumber1", "headerText1", "headerText2", "headerNumber2", "headerNumber3", "headerNote"});
    set.headerNumber1 = h.int32("headerNumber1");
    set.headerText1 = h.text("headerText1", layout.headerTextWidth);
    set.headerText2 = h.text("headerText2", layout.headerTextWidth);
    set.headerNumber2 = h.int32("headerNumber2");
    set.headerNumber3 = h.int32("headerNumber3");
    set.headerNote = h.text("headerNote", layout.headerNoteWidth);
    const ExportJson& fica = doc.contains("fica") ? doc.at("fica") : empty;
    JsonFields f(fica, "fica", problems);
    const char* names[] = {"ficaRate1",           "ficaRate2",           "ficaLimit",           "ficaExtraLimit",
                           "socialSecurityRate1", "socialSecurityRate2", "socialSecurityLimit", "medicareRate1",
                           "medicareRate2",       "medicareLimit"};
    int32_t* values[] = {&set.ficaRate1,           &set.ficaRate2,           &set.ficaLimit,
                         &set.ficaExtraLimit,      &set.socialSecurityRate1, &set.socialSecurityRate2,
                         &set.socialSecurityLimit, &set.medicareRate1,       &set.medicareRate2,
                         &set.medicareLimit};
    f.onlyKnown({names[0], names[1], names[2], names[3], names[4], names[5], names[6], names[7], names[8], names[9]});
    for (size_t i = 0; i < std::size(names); ++i) *values[i] = f.int32(names[i]);
}

std::optional<TaxFileVersion> layoutNamed(const ExportJson& doc) {
    if (!doc.contains("layout") || !doc.at("layout").is_string()) return std::nullopt;
    const std::string name = doc.at("layout").get<std::string>();
    if (name == "V26") return TaxFileVersion::V26;
    if (name == "V25") return TaxFileVersion::V25;
    return std::nullopt;
}

std::optional<std::vector<ReservedRun>> readReserved(const ExportJson& doc, ImportProblems& problems) {
    if (!doc.contains("reserved")) return std::nullopt;
    std::vector<ReservedRun> runs;
    const ExportJson& list = doc.at("reserved");
    if (!list.is_array()) {
        problems.add("reserved", "not a list");
        return runs;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = "reserved " + std::to_string(i + 1);
        JsonFields r(list[i], where, problems);
        r.onlyKnown({"at", "file", "fields"});
        ReservedRun run;
        run.at = static_cast<size_t>(r.number("at", 0, kLargestTaxFile));
        const auto hex = [&](const char* key, bool needed) {
            std::optional<std::vector<uint8_t>> bytes = std::vector<uint8_t>{};
            if (r.has(key))
                bytes = list[i].at(key).is_string() ? bytesOfHex(list[i].at(key).get<std::string>()) : std::nullopt;
            if (!bytes || (needed && bytes->empty())) problems.add(r.at(key), "not bytes in hexadecimal");
            return bytes.value_or(std::vector<uint8_t>{});
        };
        run.file = hex("file", true);
        run.fields = hex("fields", false);
        if (!run.fields.empty() && run.fields.size() != run.file.size())
            problems.add(r.at("fields"), "not as long as file");
        if (run.at + run.file.size() > static_cast<size_t>(kLargestTaxFile))
            problems.add(r.at("at"), "past the largest file");
        runs.push_back(std::move(run));
    }
    return runs;
}

}  // namespace

TaxTable tableFromJson(const ExportJson& j, TaxFileVersion version, const std::string& where,
                       ImportProblems& problems) {
    const TaxFileLayout& layout = layoutOf(version);
    JsonFields f(j, where, problems);
    f.onlyKnown({"slot", "code", "name", "wageBasis", "wageBasisText", "basisPercent", "amountType", "limit",
                 "standardDeduction", "exemption", "credit", "brackets", "note"});
    TaxTable table;
    table.name = trimBlanks(f.text("name", kTaxTableNameWidth));
    table.wageBasis = f.text("wageBasis", 1);
    f.derived("code", utf8Text(tableCodeText(table.name)), "the name");
    f.derived("wageBasisText", std::string(wageBasisText(table.wageBasis)), "wageBasis");
    for (const char* key : {"basisPercent", "amountType", "limit"}) {
        if (!layout.currentFields && f.has(key))
            problems.add(f.at(key), "a field of the current layout, which a legacy file cannot hold");
    }
    if (layout.currentFields) {
        table.basisPercent = f.int32("basisPercent");
        table.amountType = f.text("amountType", 1);
        table.limit = f.int32("limit");
    }
    table.standardDeduction = f.int32("standardDeduction");
    table.exemption = f.int32("exemption");
    table.credit = f.int32("credit");
    readBrackets(j, layout, where, table, problems);
    if (f.has("note")) table.note = f.text("note", layout.noteWidth);
    return table;
}

std::optional<ImportedSet> importJson(const std::string& text, std::optional<TaxFileVersion> version,
                                      ImportProblems& problems) {
    ExportJson doc;
    try {
        doc = ExportJson::parse(text);
    } catch (const ExportJson::exception& e) {
        problems.add("not JSON", e.what());
        return std::nullopt;
    }
    if (!doc.is_object() || (!doc.contains("layout") && !doc.contains("tables"))) {
        problems.add("not a JSON or CSV export of qlptax", "a JSON text without \"layout\" and \"tables\"");
        return std::nullopt;
    }
    const std::optional<TaxFileVersion> named = layoutNamed(doc);
    if (!named) {
        problems.add("layout", "missing, or neither \"V26\" nor \"V25\"");
        return std::nullopt;
    }
    if (version && *version != *named) {
        problems.add("layout", "the export is of a " + std::string(*named == TaxFileVersion::V26 ? "V26" : "V25") +
                                   " file, the company's file is " + (*version == TaxFileVersion::V26 ? "V26" : "V25"));
        return std::nullopt;
    }
    ImportedSet result;
    TaxTableSet& set = result.set;
    set.version = *named;
    const TaxFileLayout& layout = layoutOf(set.version);
    const int percent = set.version == TaxFileVersion::V26 ? 5 : 3;
    JsonFields top(doc, "file", problems);
    top.onlyKnown({"layout", "marker", "scales", "header", "tableCount", "fica", "tables", "reserved"});
    if (doc.contains("scales") && doc.at("scales").is_object() && doc.at("scales").contains("percent") &&
        doc.at("scales").at("percent") != percent)
        problems.add("scales, percent", "not the " + std::to_string(percent) + " decimals of the layout");
    else
        top.derived("scales", ExportJson{{"money", 2}, {"rate", 3}, {"percent", percent}}, "the layout");
    top.derived("marker", std::string(layoutMarker(set.version)), "the layout");
    readHeader(doc, layout, set, problems);

    int highest = 0;
    if (!doc.contains("tables") || !doc.at("tables").is_array()) {
        problems.add("tables", "missing, or not a list");
        return std::nullopt;
    }
    for (const ExportJson& t : doc.at("tables")) {
        JsonFields f(t, "table " + std::to_string(result.slotsGiven.size() + 1), problems);
        const int slot = static_cast<int>(f.number("slot", 1, kSlotCount));
        if (slot == 0) continue;
        const bool coded = t.contains("code") && t.at("code").is_string();
        const std::string where =
            "SLOT " + std::to_string(slot) + " (" + (coded ? t.at("code").get<std::string>() : "") + ")";
        if (std::find(result.slotsGiven.begin(), result.slotsGiven.end(), slot) != result.slotsGiven.end())
            problems.add(where, "a second table for the slot");
        set.slots[slot] = tableFromJson(t, set.version, where, problems);
        if (trimBlanks(set.slots[slot].name).empty())
            problems.add(where + ", name", "empty: an empty slot is left out, not given");
        result.slotsGiven.push_back(slot);
        highest = std::max(highest, slot);
    }
    set.tableCount = static_cast<int16_t>(highest);
    if (doc.contains("tableCount")) {
        set.tableCount = static_cast<int16_t>(JsonFields(doc, "file", problems).number("tableCount", 0, kSlotCount));
        if (set.tableCount < highest)
            problems.add("tableCount",
                         std::to_string(set.tableCount) + ", but slot " + std::to_string(highest) + " holds a table");
    }
    result.reserved = readReserved(doc, problems);
    if (!problems.empty()) return std::nullopt;
    return result;
}

std::vector<uint8_t> importedBytes(const ImportedSet& imported, std::vector<uint8_t> base) {
    std::vector<uint8_t> bytes = encodeTaxFile(imported.set, std::move(base), layoutOf(imported.set.version));
    if (!imported.reserved) return bytes;
    const size_t fieldsEnd = bytes.size();
    for (const ReservedRun& run : *imported.reserved) {
        for (size_t i = 0; i < run.file.size(); ++i) {
            const size_t at = run.at + i;
            const bool past = i >= run.fields.size();
            if (past ? at < fieldsEnd : at >= fieldsEnd || bytes[at] != run.fields[i]) continue;
            if (at >= bytes.size()) bytes.resize(at + 1, 0);
            bytes[at] = run.file[i];
        }
    }
    return bytes;
}

std::vector<ReservedRun> reservedRuns(std::span<const uint8_t> file, const TaxTableSet& imported) {
    const std::vector<uint8_t> fields = encodeTaxFile(imported, {}, layoutOf(imported.version));
    std::vector<ReservedRun> runs;
    constexpr size_t kJoinGap = 8;  // runs this close are one, for a shorter export
    size_t i = 0;
    while (i < file.size()) {
        const bool within = i < fields.size();
        if (within && file[i] == fields[i]) {
            ++i;
            continue;
        }
        ReservedRun run;
        run.at = i;
        size_t end = i;
        size_t lastDifferent = i;
        while (end < file.size() && (end < fields.size()) == within && end - lastDifferent <= kJoinGap) {
            if (!within || file[end] != fields[end]) lastDifferent = end;
            ++end;
        }
        run.file.assign(file.begin() + static_cast<std::ptrdiff_t>(i),
                        file.begin() + static_cast<std::ptrdiff_t>(lastDifferent + 1));
        if (within)
            run.fields.assign(fields.begin() + static_cast<std::ptrdiff_t>(i),
                              fields.begin() + static_cast<std::ptrdiff_t>(lastDifferent + 1));
        runs.push_back(std::move(run));
        i = lastDifferent + 1;
    }
    return runs;
}

std::string hexText(const std::vector<uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 0xF];
    }
    return text;
}

std::optional<std::vector<uint8_t>> bytesOfHex(const std::string& hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    const auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::vector<uint8_t> bytes;
    bytes.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = digit(hex[i]);
        const int low = digit(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    return bytes;
}

}  // namespace qlp
