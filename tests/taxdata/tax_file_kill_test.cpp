// A company file rewritten by a process that is killed at random moments:
// after every kill the file reads back as the old or the new set, byte for
// byte, and once the next save has run no temporary file is left.
//
// QLPTAX_KILL_ROUNDS sets the number of kills (300 by default, a few
// seconds); QLPTAX_KILL_ROUNDS=10000 is the long run (about ten minutes).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos_files.h"
#include "taxdata/tax_file_v26.h"
#include "test_support.h"

namespace qlp {
namespace {

TaxTableSet companySet(int variant) {
    TaxTableSet set;
    set.version = TaxFileVersion::V26;
    set.ficaRate1 = 7650 + variant;
    for (int n = 1; n <= 20; ++n) {
        TaxTable& t = set.slots[n];
        t.name = "TABLE " + std::to_string(n) + (variant ? " NEW" : " OLD");
        t.wageBasis = "0";
        t.exemption = 1000 * n + variant;
        for (int k = 1; k <= kMaxBrackets; ++k) t.brackets[k] = {k * 1000 + variant, k, k * 10};
        t.note = std::string(49, variant ? 'n' : 'o');
    }
    set.tableCount = 20;
    return set;
}

int killRounds() {
    const char* text = std::getenv("QLPTAX_KILL_ROUNDS");
    const int rounds = text ? std::atoi(text) : 0;
    return rounds > 0 ? rounds : 300;
}

// Rewrites the file with the two sets in turn until it is killed.
[[noreturn]] void rewriteForever(const TaxTableSet sets[2]) {
    DosFileSystem files;
    for (int i = 0;; ++i) writeTaxFile(files, kTaxFileName, sets[i % 2], kTaxFileLayoutV26);
}

TEST(KilledWrites, TheFileIsAlwaysTheOldOrTheNewSet) {
    test::TempDir dir;
    const TaxTableSet sets[2] = {companySet(0), companySet(1)};
    // Equal counts and lengths: either write leaves exactly its own bytes.
    const std::vector<uint8_t> expected[2] = {encodeTaxFileV26(sets[0], {}), encodeTaxFileV26(sets[1], {})};
    test::writeFile(dir.file("PRTAX.DAT"), expected[0]);

    // Kills fall anywhere within about three writes: time one first.
    DosFileSystem files;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(writeTaxFile(files, kTaxFileName, sets[0], kTaxFileLayoutV26), 0);
    const auto oneWrite =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    std::mt19937 random(12345);
    std::uniform_int_distribution<long> delayUs(0, std::max<long>(3 * oneWrite, 500));
    const int rounds = killRounds();
    int seen[2] = {0, 0};
    int leftovers = 0;
    for (int round = 0; round < rounds; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) rewriteForever(sets);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself";

        const std::vector<uint8_t> now = test::readFile(dir.file("PRTAX.DAT"));
        const bool isOld = now == expected[0];
        const bool isNew = now == expected[1];
        ASSERT_TRUE(isOld || isNew) << "round " << round << ": a torn file of " << now.size() << " bytes";
        ++seen[isNew ? 1 : 0];
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            if (entry.path().filename() != "PRTAX.DAT") ++leftovers;
    }
    std::printf("%d kills: %d old, %d new; temporary files seen after a kill: %d\n", rounds, seen[0], seen[1],
                leftovers);
    // Both outcomes came up, so the kills met writes at many stages.
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);

    // The next save clears what the killed writers left.
    ASSERT_EQ(writeTaxFile(files, kTaxFileName, sets[0], kTaxFileLayoutV26), 0);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"PRTAX.DAT"});
    EXPECT_EQ(test::readFile(dir.file("PRTAX.DAT")), expected[0]);
}

}  // namespace
}  // namespace qlp
