#include "files/control_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "test_support.h"

namespace qlp {
namespace {

TEST(ControlFile, TheHeaderCountIsKeptWithinTheListsRoom) {
    const struct {
        int stored;
        int count;
    } cases[] = {{0, 0}, {1, 1}, {42, 42}, {99, 99}, {100, 99}, {32767, 99}, {-1, 0}, {-32768, 0}};
    for (const auto& c : cases) {
        std::vector<uint8_t> header(52, ' ');
        test::putInt16(header, 0, c.stored);
        EXPECT_EQ(decodeControlCount(header), c.count) << c.stored;
    }
    EXPECT_EQ(decodeControlCount(std::vector<uint8_t>{7}), 0);
    EXPECT_EQ(decodeControlCount({}), 0);
}

TEST(ControlFile, ACompanyIsItsNameAsReadAndItsFolderTrimmed) {
    std::vector<uint8_t> record(52, ' ');
    test::putText(record, 0, "Harbor Lane Bakery", 30);
    test::putText(record, 31, " CO1\\ \t", 21);
    record[30] = 'X';  // the byte between the two fields belongs to neither
    ControlRecord company = decodeControlRecord(record);
    EXPECT_EQ(company.name, "Harbor Lane Bakery            ");
    EXPECT_EQ(company.dataPath, "CO1\\");

    // A record cut short reads as blanks where it ends.
    record.resize(35);
    company = decodeControlRecord(record);
    EXPECT_EQ(company.name, "Harbor Lane Bakery            ");
    EXPECT_EQ(company.dataPath, "CO1");
    company = decodeControlRecord({});
    EXPECT_EQ(company.name, std::string(30, ' '));
    EXPECT_EQ(company.dataPath, "");
}

}  // namespace
}  // namespace qlp
