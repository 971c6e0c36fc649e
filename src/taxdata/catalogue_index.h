// Where things are in the built-in data: the tables, the three lookup lists,
// the two catalogue list orders with their entries, and the sections after
// the tables. For the program's own data the index is worked out when the
// program is built and compiled in; CatalogueIndexBuilder works it out at
// run time from any data in the same format (and is what the build uses).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "taxdata/builtin_data.h"

namespace qlp {

// Longest catalogue list entry.
constexpr size_t kCatalogueNameWidth = 65;

// Labels of the sections that follow the "END:" item. The options form
// starts with its title; every other section follows its label.
inline constexpr std::string_view kEndOfTables = "END:";
inline constexpr std::string_view kReportLayoutLabel = "TAX TABLE REPORT:";
inline constexpr std::string_view kOptionsFormTitle = "PRINT TAX TABLES";
inline constexpr std::string_view kDestinationsOnePrinterLabel = "DESTINATIONS ONE PRINTER:";
inline constexpr std::string_view kDestinationsTwoPrintersLabel = "DESTINATIONS TWO PRINTERS:";
inline constexpr std::string_view kKeywordsLabel = "KEYWORDS:";
inline constexpr std::string_view kSectionLabels[] = {
    kReportLayoutLabel, kOptionsFormTitle, kDestinationsOnePrinterLabel, kDestinationsTwoPrintersLabel, kKeywordsLabel};
constexpr size_t kSectionCount = std::size(kSectionLabels);

// A key and the item where its table starts; lists of them are sorted by key.
// The key's characters lie elsewhere (in the data), held as a place and a
// length, so that an entry takes 16 bytes: a large catalogue has many.
struct CatalogueKey {
    const char* keyData = nullptr;
    uint32_t keySize = 0;
    uint32_t table = 0;

    constexpr CatalogueKey() = default;
    constexpr CatalogueKey(std::string_view key, uint32_t at)
        : keyData(key.data()), keySize(static_cast<uint32_t>(key.size())), table(at) {}
    constexpr std::string_view key() const { return {keyData, keySize}; }
};

struct CatalogueIndex {
    uint32_t ficaBlock = 0;
    uint32_t federalTables[2] = {0, 0};  // FD01, FD02
    uint32_t emptyTable = 0;
    uint32_t firstStateTable = 0;
    uint32_t endOfTables = 0;                   // the "END:" item
    uint32_t sections[kSectionCount] = {};      // first item of each section (its label), or npos32
    std::span<const uint32_t> stateTables;      // the state and local tables in storage order
    std::span<const CatalogueKey> tableByCode;  // full code ("AZ010492H") -> table
    std::span<const CatalogueKey> lookupV26, lookupV25, lookupGeneral;  // key -> table
    std::span<const uint32_t> listV26, listV25;                         // the catalogue list orders
    std::span<const std::string_view> entriesV26, entriesV25;           // their entries, as listed

    static constexpr uint32_t npos32 = UINT32_MAX;

    bool isTableStart(size_t position) const;
    // The table of a key in a sorted list, or npos32.
    static uint32_t lookUp(std::span<const CatalogueKey> list, std::string_view key);
};

// The tables of a catalogue's data as they are stored: where each starts,
// and its code.
struct CatalogueTables {
    size_t count = 0;
    uint32_t opening[3] = {};  // FD01, FD02 and the empty table
    std::string_view openingNames[3];
    uint32_t endOfTables = 0;               // the "END:" item
    std::vector<uint32_t> stateTables;      // the tables after the opening three
    std::vector<CatalogueKey> tableByCode;  // every table but the empty one, in storage order

    // Takes the next table's start and name; true when it is not the empty
    // table, which has no code.
    bool place(uint32_t start, std::string_view name);
    // The same with its code.
    void add(uint32_t start, std::string_view name);
};

// Finds the tables while parse() checks the data (see DataItemSink), so that
// the index need not walk them again. Anything out of the way stops it, and
// the index then walks the tables itself and names the fault.
class CatalogueTableWalk final : public DataItemSink {
public:
    void text(size_t index, std::string_view written) override;
    void number(size_t index, int64_t number) override;
    // The tables, when the walk met "END:" with every table as it must be.
    CatalogueTables* tables();

private:
    enum class Expect : uint8_t {
        Release,
        Fica,
        Name,
        Basis,
        BasisPercent,
        AmountType,
        Limits,
        NotOver,
        Amount,
        Percent
    };
    void stop() {
        listening = false;
        tables_ = {};
        names_ = {};
    }
    Expect expect_ = Expect::Release;
    int count_ = 0;  // the items read of the part expected, or the brackets of a table
    bool lastBracket_ = false;
    bool ended_ = false;
    CatalogueTables tables_;          // but the codes, taken from names_ once the walk is done
    std::vector<const char*> names_;  // where the name of each table but the empty one starts
};

// Works out the index of data, owning the lists the index shows. Throws
// std::runtime_error, naming the source line where the data has one, when the
// data is not laid out as the catalogue needs. Given the tables a walk
// found, it takes them over instead of walking the tables again.
class CatalogueIndexBuilder {
public:
    explicit CatalogueIndexBuilder(const BuiltInData& data, CatalogueTableWalk* walk = nullptr);
    ~CatalogueIndexBuilder();
    CatalogueIndexBuilder(const CatalogueIndexBuilder&) = delete;
    CatalogueIndexBuilder& operator=(const CatalogueIndexBuilder&) = delete;

    const CatalogueIndex& index() const { return index_; }

private:
    struct Lists;
    std::unique_ptr<Lists> lists_;
    CatalogueIndex index_;
};

// The catalogue list entry of a table name: the first 65 characters of the
// trimmed name, trimmed again, without the "H" of a V26-only table.
std::string catalogueEntryOf(std::string_view name);

}  // namespace qlp
