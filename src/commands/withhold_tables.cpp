#include "commands/withhold_tables.h"

#include <algorithm>
#include <numeric>

#include "base/text_helpers.h"
#include "commands/table_file.h"
#include "platform/dos_files.h"

namespace qlp {

namespace {

WithholdError notFound(std::string message) { return {1, std::move(message)}; }
WithholdError usage(std::string message) { return {2, std::move(message)}; }

// The year of a release "92.06.00" or "26.01.00".
int releaseYear(const BuiltInData& data) {
    if (data.size() == 0 || !data.isText(0)) return 1992;
    const std::string_view release = data.text(0);
    if (release.size() < 2 || release[0] < '0' || release[0] > '9' || release[1] < '0' || release[1] > '9') return 1992;
    const int yy = (release[0] - '0') * 10 + (release[1] - '0');
    return yy < 50 ? 2000 + yy : 1900 + yy;
}

// The catalogue's table that starts at item position, as a company of the
// layout installs it (the basis codes of the current layout, the legacy
// percentages).
TaxTable catalogueTable(CatalogueSource catalogue, uint32_t position, TaxFileVersion version) {
    TaxState state;
    useCatalogue(state, catalogue);
    state.taxSet.version = version;
    installBuiltInTable(state, 1, position);
    return state.taxSet.slots[1];
}

// The filing statuses a name says after its " - ": the single, married and
// head of household tables ("UNMARRIED HEAD OF HOUSEHOLD" is head; married
// filing separately is withheld as single).
std::vector<FilingStatus> statusesInName(std::string_view name) {
    const size_t dash = name.find(" - ");
    if (dash == std::string_view::npos) return {};
    const std::string text = upperCase(name.substr(dash + 3));
    if (text.find("HEAD") != std::string::npos || text.find("HSHLD") != std::string::npos) return {FilingStatus::Head};
    std::vector<FilingStatus> statuses;
    if (text.find("SINGLE") != std::string::npos) statuses.push_back(FilingStatus::Single);
    for (size_t at = text.find("MARR"); at != std::string::npos; at = text.find("MARR", at + 1)) {
        const bool unmarried = at >= 2 && text.compare(at - 2, 2, "UN") == 0;
        const size_t end = text.find_first_not_of("MARIED", at);
        const bool separate = end != std::string::npos && text.compare(end, 4, "-SEP") == 0;
        if (!unmarried && !separate) {
            statuses.push_back(FilingStatus::Married);
            break;
        }
    }
    return statuses;
}

// What the catalogue's rules say of a table; what its code and name say
// where they say nothing (a federal table without a rule serves the form of
// 2019 or earlier).
TableFacts factsOf(const TaxTable& table, const CatalogueRules& rules) {
    TableFacts facts;
    const std::string code = upperCase(fullTableCode(table.name));
    facts.federal = code.rfind("FD", 0) == 0;
    const TableRules* rule = rules.find(code);
    if (facts.federal) facts.form = rule && rule->form == W4Form::From2020 ? 2020 : 2019;
    if (rule) {
        facts.step2 = rule->step2;
        facts.statuses = rule->statuses;
        facts.roundDollar = rule->roundDollar;
        facts.secondAllowance = rule->secondAllowance;
        facts.allowanceCredit = rule->allowanceCredit;
    } else {
        facts.statuses = statusesInName(table.name);
    }
    return facts;
}

bool serves(const TableFacts& facts, FilingStatus status) {
    return facts.statuses.empty() ||
           std::find(facts.statuses.begin(), facts.statuses.end(), status) != facts.statuses.end();
}

std::string formText(int form) {
    return form == 2020 ? "a Form W-4 of 2020 or later" : "a Form W-4 of 2019 or earlier";
}

// Edit distance of two codes, for the nearest codes of an unknown one.
size_t distance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    std::iota(row.begin(), row.end(), size_t{0});
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string nearestCodes(const CatalogueIndex& index, std::string_view code) {
    std::vector<std::pair<size_t, std::string_view>> ranked;
    ranked.reserve(index.tableByCode.size());
    for (const CatalogueKey& entry : index.tableByCode) ranked.emplace_back(distance(code, entry.key()), entry.key());
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string text;
    for (size_t i = 0; i < ranked.size() && i < 3; ++i) text += (i ? ", " : "") + std::string(ranked[i].second);
    return text;
}

// The table the session installs for key in the layout: the layout's lookup
// list, then the general one.
uint32_t listedTableOfKey(const CatalogueIndex& index, std::string_view key, TaxFileVersion version) {
    const auto own = version == TaxFileVersion::V26 ? index.lookupV26 : index.lookupV25;
    const uint32_t table = CatalogueIndex::lookUp(own, key);
    return table != CatalogueIndex::npos32 ? table : CatalogueIndex::lookUp(index.lookupGeneral, key);
}

// The same, or the one table of the key that no list has (a table a company
// file cannot hold, reached by its code or key alone).
uint32_t tableOfKey(const CatalogueIndex& index, std::string_view key, TaxFileVersion version) {
    const uint32_t listed = listedTableOfKey(index, key, version);
    if (listed != CatalogueIndex::npos32 || CatalogueIndex::lookUp(index.lookupV26, key) != CatalogueIndex::npos32 ||
        CatalogueIndex::lookUp(index.lookupV25, key) != CatalogueIndex::npos32)
        return listed;
    uint32_t found = CatalogueIndex::npos32;
    for (const CatalogueKey& entry : index.tableByCode) {
        if (entry.key().substr(0, 4) != key) continue;
        if (found != CatalogueIndex::npos32) return CatalogueIndex::npos32;
        found = entry.table;
    }
    return found;
}

// Whether a company of the layout can come to the table at position (code):
// the table of its key in that layout, or a table that no list has, reached
// by its code alone.
bool reachable(const CatalogueIndex& index, const CatalogueKey& entry, TaxFileVersion version) {
    const std::string_view key = entry.key().substr(0, 4);
    const uint32_t table = listedTableOfKey(index, key, version);
    if (table != CatalogueIndex::npos32) return table == entry.table;
    return CatalogueIndex::lookUp(index.lookupV26, key) == CatalogueIndex::npos32 &&
           CatalogueIndex::lookUp(index.lookupV25, key) == CatalogueIndex::npos32;
}

TaxFileVersion layoutOf(const WithholdSource& source, const WithholdOptions& o) {
    return source.fromFile ? source.set.version : o.companyVersion.value_or(TaxFileVersion::V26);
}

void takeCatalogueTable(const WithholdSource& source, uint32_t position, TaxFileVersion version, ChosenTable& chosen) {
    chosen.table = catalogueTable(source.catalogue, position, version);
    chosen.version = version;
    chosen.where = "the catalogue";
    chosen.facts = factsOf(chosen.table, source.rules);
}

std::string statusList(const std::vector<ChosenTable>& tables) {
    std::vector<std::string> names;
    for (FilingStatus status : {FilingStatus::Single, FilingStatus::Married, FilingStatus::Head})
        for (const ChosenTable& t : tables)
            if (!t.facts.statuses.empty() && serves(t.facts, status)) {
                names.emplace_back(filingStatusName(status));
                break;
            }
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return text.empty() ? "none by name" : text;
}

// A jurisdiction's table for the status (single unless given) and, for the
// federal tables, the form and the Step 2 checkbox.
WithholdError chooseOfJurisdiction(const WithholdSource& source, const WithholdOptions& o, const std::string& place,
                                   ChosenTable& chosen) {
    const CatalogueIndex& index = *source.catalogue.index;
    const TaxFileVersion version = layoutOf(source, o);
    std::vector<ChosenTable> tables;
    for (const CatalogueKey& entry : index.tableByCode) {
        if (entry.key().substr(0, 2) != place || !reachable(index, entry, version)) continue;
        takeCatalogueTable(source, entry.table, version, tables.emplace_back());
    }
    if (tables.empty()) return notFound("the catalogue has no table of " + place);
    if (place == "FD") {
        const int form = o.w4.value_or(source.catalogueYear >= 2020 ? 2020 : 2019);
        std::erase_if(tables, [&](const ChosenTable& t) {
            return t.facts.form != form || (form == 2020 && t.facts.step2.value_or(false) != o.step2);
        });
        if (tables.empty())
            return notFound("the catalogue (of " + std::to_string(source.catalogueYear) +
                            ") has no federal table for " + formText(form) +
                            (form == 2020 && o.step2 ? " with the Step 2 checkbox" : ""));
    }
    const FilingStatus status = o.status.value_or(FilingStatus::Single);
    std::vector<ChosenTable> serving;
    for (const ChosenTable& t : tables)
        if (tables.size() == 1 || serves(t.facts, status)) serving.push_back(t);
    if (serving.empty())
        return notFound("the catalogue has no table of " + place + " for " + std::string(filingStatusName(status)) +
                        "; its tables are for " + statusList(tables));
    if (serving.size() > 1) {
        std::string codes;
        for (const ChosenTable& t : serving)
            codes += (codes.empty() ? "" : ", ") + std::string(fullTableCode(t.table.name));
        return notFound("several tables of " + place + " are for " + std::string(filingStatusName(status)) + ": " +
                        codes + "; name one by its code");
    }
    chosen = serving.front();
    return {};
}

WithholdError chooseInCatalogue(const WithholdSource& source, const WithholdOptions& o, const std::string& name,
                                ChosenTable& chosen) {
    const CatalogueIndex& index = *source.catalogue.index;
    const TaxFileVersion version = layoutOf(source, o);
    const bool letters =
        name.size() == 2 && std::all_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    if (letters) return chooseOfJurisdiction(source, o, name, chosen);
    if (name.size() == 4) {
        const uint32_t table = tableOfKey(index, name, version);
        if (table == CatalogueIndex::npos32)
            return notFound("no table " + name + " in the catalogue for a company of the " +
                            (version == TaxFileVersion::V26 ? "current layout" : "legacy layout (V25)") +
                            (version == TaxFileVersion::V26
                                 ? "; a table only the legacy layout holds is reached with --company-version V25"
                                 : ""));
        takeCatalogueTable(source, table, version, chosen);
        return {};
    }
    const uint32_t table = CatalogueIndex::lookUp(index.tableByCode, name);
    if (table == CatalogueIndex::npos32)
        return notFound("no table " + name + " in the catalogue; the nearest codes: " + nearestCodes(index, name));
    if (version == TaxFileVersion::V25 && name.size() == 9 && name.back() == 'H')
        return usage(name + " is a table only a company file of the current layout holds, not --company-version V25");
    takeCatalogueTable(source, table, version, chosen);
    return {};
}

WithholdError chooseInFile(const WithholdSource& source, const std::string& name, ChosenTable& chosen) {
    const TaxTableSet& set = source.set;
    const int count = std::clamp<int>(set.tableCount, 0, kSlotCount);
    int slot = 0;
    if (!name.empty() && name.size() <= 2 &&
        std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        slot = std::stoi(name);
        if (slot < 1 || slot > count || trimBlanks(set.slots[slot].name).empty())
            return notFound("slot " + name + " of the file holds no table");
    } else {
        for (int n = 1; n <= count && slot == 0; ++n)
            if (upperCase(fullTableCode(set.slots[n].name)) == name) slot = n;
        for (int n = 1; n <= count && slot == 0 && name.size() == 4; ++n)
            if (upperCase(tableCodeOf(set.slots[n].name)) == name) slot = n;
        if (slot == 0)
            return notFound("the file holds no table " + name +
                            " (TABLE is a slot number of the file, or the code or key of a table in it)");
    }
    chosen.table = set.slots[slot];
    chosen.version = set.version;
    chosen.where = "slot " + std::to_string(slot) + " of the file";
    chosen.facts = factsOf(chosen.table, source.rules);
    return {};
}

// A table named exactly must serve what the options say of it.
WithholdError checkNamedTable(const WithholdOptions& o, const ChosenTable& chosen) {
    const TableFacts& facts = chosen.facts;
    if (!facts.federal) return {};
    const std::string code(fullTableCode(chosen.table.name));
    if (o.status && !serves(facts, *o.status))
        return usage(code + " is not a table for " + std::string(filingStatusName(*o.status)) +
                     "; the federal jurisdiction with the status chooses one: --withhold FD --status " +
                     std::string(filingStatusName(*o.status)));
    if (o.w4 && *o.w4 != facts.form)
        return usage(code + " serves " + formText(facts.form) + ", not --w4 " + std::to_string(*o.w4));
    if (o.step2 && !(facts.form == 2020 && facts.step2.value_or(false)))
        return usage(code + " is not a table for the Step 2 checkbox (--step2)");
    return {};
}

}  // namespace

WithholdError openWithholdSource(const WithholdOptions& o, CatalogueSource catalogue, WithholdSource& source) {
    source.catalogue = catalogue;
    source.catalogueYear = releaseYear(*catalogue.data);
    source.rules = catalogueRules(catalogue);
    if (source.rules.fica) {
        source.additionalMedicareRate = source.rules.fica->additionalMedicareRate;
        source.additionalMedicareOver = source.rules.fica->additionalMedicareOver;
    }
    if (o.file.empty()) {
        TaxState state;
        useCatalogue(state, catalogue);
        loadBuiltInFica(state);
        source.set = state.taxSet;
        return {};
    }
    DosFileSystem files;
    if (const TaxFileOutcome read = readHostTaxFile(files, o.file, source.set); !read.read())
        return notFound(o.file + ": " + taxFileRefusal(o.file, read));
    source.fromFile = true;
    return {};
}

WithholdError chooseTable(const WithholdSource& source, const WithholdOptions& o, ChosenTable& chosen) {
    const std::string name = shownInput(upperCase(trimBlanks(o.table)));
    chosen = ChosenTable{};
    if (name == "FICA") {
        chosen.fica = true;
        chosen.version = source.set.version;
        chosen.where = source.fromFile ? "the file" : "the catalogue";
        return {};
    }
    if (source.fromFile && o.companyVersion)
        return usage("--company-version goes with the catalogue's tables; a file's layout is its own");
    WithholdError error =
        source.fromFile ? chooseInFile(source, name, chosen) : chooseInCatalogue(source, o, name, chosen);
    const bool jurisdiction = !source.fromFile && name.size() == 2;
    if (!error && !jurisdiction) error = checkNamedTable(o, chosen);
    return error;
}

WithholdError chooseFederalTable(const WithholdSource& source, const WithholdOptions& o, ChosenTable& chosen) {
    if (!source.fromFile) return chooseOfJurisdiction(source, o, "FD", chosen);
    const int slot = o.status == FilingStatus::Married ? 2 : 1;
    chosen.table = source.set.slots[slot];
    chosen.version = source.set.version;
    chosen.where = "slot " + std::to_string(slot) + " of the file";
    chosen.facts = factsOf(chosen.table, source.rules);
    if (trimBlanks(chosen.table.name).empty())
        return notFound("the table's wage basis needs the federal amount, and slot " + std::to_string(slot) +
                        " of the file is empty: give it with --federal AMOUNT");
    return {};
}

}  // namespace qlp
