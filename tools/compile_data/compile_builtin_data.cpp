// Build step: turns data/builtin.dat into C++ constant tables (the items, one
// blob of their texts, and the catalogue index worked out from them), so that
// the program starts without parsing anything. It reads the file with the
// same parser and index builder as the program would at run time, and
// refuses data they refuse, naming the line; the build then fails.
//
//     qlptax-compile-data INPUT OUTPUT
//     qlptax-compile-data --update INPUT OUTPUT
//
// With --update, INPUT is a tax update (data/updates/YYYY.dat): it is checked
// the same way and copied as it stands, for the program in the build tree to
// find as the installed one finds its updates.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "taxdata/builtin_data.h"
#include "taxdata/catalogue_index.h"

namespace {

using qlp::BuiltInData;
using qlp::CatalogueIndex;
using qlp::CatalogueKey;
using qlp::DataItem;

// A C++ string literal of text, in pieces of about 100 characters a line.
std::string literal(std::string_view text) {
    std::string out = "\"";
    size_t piece = 0;
    for (unsigned char c : text) {
        if (piece >= 100) {
            out += "\"\n    \"";
            piece = 0;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 32 && c < 127) {
            out += static_cast<char>(c);
        } else {
            char octal[5];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            out += octal;
        }
        ++piece;
    }
    return out + "\"";
}

// Emits "constexpr TYPE name[] = {...};", or nothing for an empty list (C++
// has no empty arrays; spanOf then gives an empty span).
template <typename List, typename Element>
void emitArray(std::ostream& out, const char* type, const std::string& name, const List& list, Element element) {
    if (list.empty()) return;
    out << "constexpr " << type << ' ' << name << "[] = {";
    size_t n = 0;
    for (const auto& value : list) out << (n++ % 8 == 0 ? "\n    " : " ") << element(value) << ',';
    out << "\n};\n";
}

std::string spanOf(const std::string& name, bool empty) { return empty ? "{}" : name; }

// A key's text, written out as a view of a literal of its own.
std::string keyView(std::string_view key) {
    return "std::string_view(" + literal(key) + ", " + std::to_string(key.size()) + ")";
}

// The items laid out as the program holds them: the texts one after the
// other, each item a text's place or a number.
void emitItems(std::ostream& out, const BuiltInData& data) {
    std::string texts;
    std::vector<DataItem> items;
    items.reserve(data.size());
    for (size_t i = 0; i < data.size(); ++i) {
        if (data.isText(i)) {
            const std::string_view text = data.text(i);
            items.push_back({static_cast<uint32_t>(texts.size()), static_cast<uint32_t>(text.size())});
            texts += text;
        } else {
            items.push_back(DataItem::ofNumber(static_cast<int32_t>(data.number(i))));
        }
    }
    out << "constexpr char kTexts[] =\n    " << literal(texts) << ";\n";
    out << "constexpr std::string_view kAllTexts(kTexts, " << texts.size() << ");\n\n";

    emitArray(out, "DataItem", "kItems", items, [](const DataItem& item) {
        return item.isText() ? "{" + std::to_string(item.textStart) + ", " + std::to_string(item.textLength) + "}"
                             : "{" + std::to_string(item.textStart) + "u, N}";
    });
}

// The comment blocks, for the notes they carry and for the catalogue export:
// each block's lines from their "#", one after the other.
void emitComments(std::ostream& out, const BuiltInData& data) {
    std::string commentTexts;
    std::vector<std::pair<size_t, size_t>> blockTexts;
    for (const qlp::DataComment& c : data.comments()) {
        const size_t start = commentTexts.size();
        qlp::forEachCommentLine(c, [&](std::string_view line) {
            if (commentTexts.size() > start) commentTexts += '\n';
            commentTexts += line;
        });
        blockTexts.emplace_back(start, commentTexts.size() - start);
    }
    out << "\nconstexpr char kCommentTexts[] =\n    " << literal(commentTexts) << ";\n";
    out << "constexpr std::string_view kAllComments(kCommentTexts, " << commentTexts.size() << ");\n";
    size_t block = 0;
    emitArray(out, "DataComment", "kComments", data.comments(), [&](const qlp::DataComment& c) {
        const auto [start, length] = blockTexts[block++];
        return "{" + std::to_string(c.item) + ", " + std::to_string(c.line) + ", kAllComments.substr(" +
               std::to_string(start) + ", " + std::to_string(length) + ")}";
    });
}

std::string generate(const BuiltInData& data, const CatalogueIndex& index) {
    std::ostringstream out;
    out << "// Generated from data/builtin.dat by qlptax-compile-data when the program is built.\n"
           "#include \"taxdata/builtin_data.h\"\n"
           "#include \"taxdata/catalogue.h\"\n\n"
           "namespace qlp {\n\nnamespace {\n\n"
           "constexpr uint32_t N = DataItem::kNumber;\n\n";
    emitItems(out, data);
    auto number = [](uint32_t value) { return std::to_string(value); };
    auto key = [](const CatalogueKey& k) { return "{" + keyView(k.key()) + ", " + std::to_string(k.table) + "}"; };
    emitArray(out, "uint32_t", "kStateTables", index.stateTables, number);
    emitArray(out, "CatalogueKey", "kTableByCode", index.tableByCode, key);
    emitArray(out, "CatalogueKey", "kLookupV26", index.lookupV26, key);
    emitArray(out, "CatalogueKey", "kLookupV25", index.lookupV25, key);
    emitArray(out, "CatalogueKey", "kLookupGeneral", index.lookupGeneral, key);
    emitArray(out, "uint32_t", "kListV26", index.listV26, number);
    emitArray(out, "uint32_t", "kListV25", index.listV25, number);
    // The list entries are no parts of the data (an "H" is taken out): one
    // blob of their own.
    std::string entryTexts;
    for (auto entries : {index.entriesV26, index.entriesV25})
        for (std::string_view entry : entries) entryTexts += entry;
    out << "\nconstexpr char kEntries[] =\n    " << literal(entryTexts) << ";\n";
    out << "constexpr std::string_view kAllEntries(kEntries, " << entryTexts.size() << ");\n";
    size_t entryOffset = 0;
    auto entry = [&](std::string_view e) {
        std::string view = "kAllEntries.substr(" + std::to_string(entryOffset) + ", " + std::to_string(e.size()) + ")";
        entryOffset += e.size();
        return view;
    };
    emitArray(out, "std::string_view", "kEntriesV26", index.entriesV26, entry);
    emitArray(out, "std::string_view", "kEntriesV25", index.entriesV25, entry);

    emitComments(out, data);

    out << "\nconstinit const BuiltInData kData(" << spanOf("kItems", data.size() == 0) << ", kAllTexts, "
        << spanOf("kComments", data.comments().empty()) << ");\n\n";
    out << "constexpr CatalogueIndex kIndex{\n"
        << "    .ficaBlock = " << index.ficaBlock << ",\n"
        << "    .federalTables = {" << index.federalTables[0] << ", " << index.federalTables[1] << "},\n"
        << "    .emptyTable = " << index.emptyTable << ",\n"
        << "    .firstStateTable = " << index.firstStateTable << ",\n"
        << "    .endOfTables = " << index.endOfTables << ",\n"
        << "    .sections = {";
    for (size_t s = 0; s < qlp::kSectionCount; ++s) out << (s > 0 ? ", " : "") << index.sections[s] << 'u';
    out << "},\n"
        << "    .stateTables = " << spanOf("kStateTables", index.stateTables.empty()) << ",\n"
        << "    .tableByCode = " << spanOf("kTableByCode", index.tableByCode.empty()) << ",\n"
        << "    .lookupV26 = " << spanOf("kLookupV26", index.lookupV26.empty()) << ",\n"
        << "    .lookupV25 = " << spanOf("kLookupV25", index.lookupV25.empty()) << ",\n"
        << "    .lookupGeneral = " << spanOf("kLookupGeneral", index.lookupGeneral.empty()) << ",\n"
        << "    .listV26 = " << spanOf("kListV26", index.listV26.empty()) << ",\n"
        << "    .listV25 = " << spanOf("kListV25", index.listV25.empty()) << ",\n"
        << "    .entriesV26 = " << spanOf("kEntriesV26", index.entriesV26.empty()) << ",\n"
        << "    .entriesV25 = " << spanOf("kEntriesV25", index.entriesV25.empty()) << ",\n"
        << "};\n\n"
        << "}  // namespace\n\n"
        << "const BuiltInData& BuiltInData::instance() { return kData; }\n\n"
        << "const CatalogueIndex& catalogueIndex() { return kIndex; }\n\n"
        << "}  // namespace qlp\n";
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    const bool update = argc == 4 && std::string_view(argv[1]) == "--update";
    if (argc != 3 && !update) {
        std::fprintf(stderr, "usage: %s [--update] INPUT OUTPUT\n", argv[0]);
        return 2;
    }
    const std::string input = argv[update ? 2 : 1];
    const std::string output = argv[update ? 3 : 2];
    std::ifstream in(input, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot be read\n", input.c_str());
        return 1;
    }
    std::ostringstream source;
    source << in.rdbuf();
    std::string generated;
    try {
        const BuiltInData data = BuiltInData::parse(source.str());
        const qlp::CatalogueIndexBuilder index(data);
        generated = update ? source.str() : generate(data, index.index());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: error: %s\n", input.c_str(), e.what());
        std::remove(output.c_str());
        return 1;
    }
    // Written beside the target and renamed, so a failed write leaves no
    // half file for the build to take as done.
    const std::string temporary = output + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << generated;
        if (!out.flush()) {
            std::fprintf(stderr, "%s: cannot be written\n", temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), output.c_str()) != 0) {
        std::fprintf(stderr, "%s: cannot be written\n", output.c_str());
        return 1;
    }
    return 0;
}
