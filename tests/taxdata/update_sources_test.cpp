// data/SOURCES.md against the tax updates: every state and the District of
// Columbia has a row in each update's section, a row with tables names its
// publication with the year, a row without says why it is left out, and
// every jurisdiction with tables in an update has its row.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "taxdata/catalogue_file.h"
#include "taxdata/tax_table.h"
#include "test_support.h"

namespace qlp {
namespace {

std::string sourceText(const std::string& path) {
    const std::vector<uint8_t> bytes = test::readFile(QLPTAX_SOURCE_DIR "/" + path);
    return std::string(bytes.begin(), bytes.end());
}

const std::map<std::string, std::string> kJurisdictions = {
    {"AL", "Alabama"},        {"AK", "Alaska"},         {"AZ", "Arizona"},
    {"AR", "Arkansas"},       {"CA", "California"},     {"CO", "Colorado"},
    {"CT", "Connecticut"},    {"DE", "Delaware"},       {"DC", "District of Columbia"},
    {"FL", "Florida"},        {"GA", "Georgia"},        {"HI", "Hawaii"},
    {"ID", "Idaho"},          {"IL", "Illinois"},       {"IN", "Indiana"},
    {"IA", "Iowa"},           {"KS", "Kansas"},         {"KY", "Kentucky"},
    {"LA", "Louisiana"},      {"ME", "Maine"},          {"MD", "Maryland"},
    {"MA", "Massachusetts"},  {"MI", "Michigan"},       {"MN", "Minnesota"},
    {"MS", "Mississippi"},    {"MO", "Missouri"},       {"MT", "Montana"},
    {"NE", "Nebraska"},       {"NV", "Nevada"},         {"NH", "New Hampshire"},
    {"NJ", "New Jersey"},     {"NM", "New Mexico"},     {"NY", "New York"},
    {"NC", "North Carolina"}, {"ND", "North Dakota"},   {"OH", "Ohio"},
    {"OK", "Oklahoma"},       {"OR", "Oregon"},         {"PA", "Pennsylvania"},
    {"RI", "Rhode Island"},   {"SC", "South Carolina"}, {"SD", "South Dakota"},
    {"TN", "Tennessee"},      {"TX", "Texas"},          {"UT", "Utah"},
    {"VT", "Vermont"},        {"VA", "Virginia"},       {"WA", "Washington"},
    {"WV", "West Virginia"},  {"WI", "Wisconsin"},      {"WY", "Wyoming"},
    {"FD", "Federal"},
};

struct Row {
    std::string tables, source, notes;
};

// The rows of the table in a section, by their first cell.
std::map<std::string, std::vector<Row>> rowsOf(const std::string& section) {
    std::map<std::string, std::vector<Row>> rows;
    std::istringstream lines(section);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("| ") || line.starts_with("|---") || line.starts_with("| Jurisdiction")) continue;
        std::vector<std::string> cells;
        size_t at = 1;
        for (size_t bar; (bar = line.find(" |", at)) != std::string::npos; at = bar + 2)
            cells.push_back(line.substr(at + 1, bar - at - 1));
        if (cells.size() < 4) continue;
        rows[cells[0]].push_back({cells[1], cells[2], cells[3]});
    }
    return rows;
}

TEST(UpdateSources, EveryJurisdictionOfEachUpdateHasItsRowAndSource) {
    const std::string sources = sourceText("data/SOURCES.md");
    for (int year : {2025, 2026}) {
        const std::string y = std::to_string(year);
        SCOPED_TRACE(y);
        const std::string heading = "## Tax update " + y + ":";
        const size_t start = sources.find(heading);
        ASSERT_NE(start, std::string::npos);
        const size_t end = sources.find("\n## ", start + heading.size());
        const auto rows = rowsOf(sources.substr(start, end == std::string::npos ? end : end - start));

        for (const auto& [code, name] : kJurisdictions) {
            const auto row = rows.find(name);
            ASSERT_NE(row, rows.end()) << name << " has no row";
            ASSERT_EQ(row->second.size(), 1u) << name << " has more than one row";
            const Row& r = row->second.front();
            if (r.tables == "—") {
                EXPECT_NE((r.source + r.notes).find("left out"), std::string::npos) << name << ": no reason";
            } else {
                EXPECT_NE(r.source.find(y), std::string::npos) << name << ": its source names no " << y;
                EXPECT_NE(r.tables.find(code), std::string::npos) << name << ": " << r.tables;
            }
        }
        ASSERT_NE(rows.find("FICA"), rows.end());
        EXPECT_NE(rows.at("FICA").front().source.find(y), std::string::npos);

        // Every jurisdiction with tables in the update has a row that names them.
        const std::vector<uint8_t> bytes = test::readFile(QLPTAX_SOURCE_DIR "/data/updates/" + y + ".dat");
        const CatalogueFile update(std::string(bytes.begin(), bytes.end()));
        std::set<std::string> jurisdictions;
        for (const CatalogueKey& table : update.source().index->tableByCode)
            jurisdictions.insert(std::string(table.key().substr(0, 2)));
        for (const std::string& code : jurisdictions) {
            const auto name = kJurisdictions.find(code);
            ASSERT_NE(name, kJurisdictions.end()) << code << " is no state of the list";
            const auto row = rows.find(name->second);
            ASSERT_NE(row, rows.end()) << name->second;
            EXPECT_NE(row->second.front().tables, "—") << name->second << " has tables but its row says none";
        }
    }
}

}  // namespace
}  // namespace qlp
