// The list picker's type-ahead search on a list of 240 table names: one
// search key (the search alone, and the whole key with its repaint on the
// headless platform), for items of 60 characters and padded to 200 to show
// that the item length does not count.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "input/key_codes.h"
#include "platform/headless_platform.h"
#include "taxdata/catalogue.h"
#include "widgets/list_picker.h"
#include "widgets/picker_search.h"
#include "widgets/ui.h"

namespace qlp {
namespace {

constexpr int kItems = 240;
constexpr int kWordColumn = 7;  // as in the TAX TABLE LIST

// The catalogue's table names, repeated up to 240, each cut or padded (with
// one long word) to the given length.
std::vector<std::string> tableNames(size_t length) {
    const auto& entries = catalogueIndex().entriesV25;
    std::vector<std::string> items;
    for (int i = 0; i < kItems; ++i) {
        std::string item(entries[static_cast<size_t>(i) % entries.size()]);
        if (item.size() > length) item.resize(length);
        if (item.size() < length) item += " " + std::string(length - item.size() - 1, 'x');
        items.push_back(std::move(item));
    }
    return items;
}

// The search for a text whose one match is near the end: every item is
// looked at, as when a key finds nothing and beeps.
void BM_PickerSearchKey(benchmark::State& state) {
    const std::vector<std::string> items = tableNames(static_cast<size_t>(state.range(0)));
    const PickerSearch search(items, kItems, kWordColumn);
    for (auto _ : state) benchmark::DoNotOptimize(search.find("WYO", 1));
}
BENCHMARK(BM_PickerSearchKey)->Arg(60)->Arg(200)->ArgName("length")->Unit(benchmark::kMicrosecond);

// Upper-casing the items once, when the list opens.
void BM_PickerSearchOpen(benchmark::State& state) {
    const std::vector<std::string> items = tableNames(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        const PickerSearch search(items, kItems, kWordColumn);
        benchmark::DoNotOptimize(&search);
    }
}
BENCHMARK(BM_PickerSearchOpen)->Arg(60)->Arg(200)->ArgName("length")->Unit(benchmark::kMicrosecond);

// The TAX TABLE LIST opened, 40 search keys (W, Y, Backspace, Backspace: each
// search runs to the end of the list), ESC; the time per key of the 42.
void BM_PickerKeysOnScreen(benchmark::State& state) {
    const std::vector<std::string> items = tableNames(static_cast<size_t>(state.range(0)));
    HeadlessPlatform platform;
    Ui p(platform);
    constexpr int kKeys = 42;
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) platform.key('w').key('y').key(keys::kBackspace).key(keys::kBackspace);
        platform.key(keys::kEnd).key(keys::kEsc);
        const PickResult pick = pickFromList(p, items, kItems,
                                             {.style = PickerStyle::Sized,
                                              .width = 70,
                                              .centre = true,
                                              .wordColumn = kWordColumn,
                                              .colours = {15, 1},
                                              .title = "TAX TABLE LIST",
                                              .row = 12,
                                              .col = 4});
        benchmark::DoNotOptimize(pick.item);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_PickerKeysOnScreen)->Arg(60)->Arg(200)->ArgName("length")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qlp
