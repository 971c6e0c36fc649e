#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "taxdata/builtin_data.h"

namespace qlp {
namespace {

TEST(BuiltInDataFormat, ItemsOnOneOrSeveralLines) {
    const BuiltInData data = BuiltInData::parse(
        "# a comment\n"
        "\"first\"\n"
        "\n"
        "   -594   12 \"two words\" \"\" \t\"say \"\"hi\"\"\"\r\n"
        "  # indented comment\n"
        "99999999");
    ASSERT_EQ(data.size(), 7u);
    DataCursor cursor(data);
    EXPECT_EQ(cursor.readText(), "first");
    EXPECT_EQ(cursor.readNumber(), -594);
    EXPECT_EQ(cursor.readNumber(), 12);
    EXPECT_EQ(cursor.readText(), "two words");
    EXPECT_EQ(cursor.readText(), "");
    EXPECT_EQ(cursor.readText(), "say \"hi\"");
    EXPECT_EQ(cursor.readNumber(), 99999999);
    EXPECT_TRUE(cursor.atEnd());
    EXPECT_THROW(cursor.readNumber(), std::out_of_range);
}

TEST(BuiltInDataFormat, MalformedItemsNameTheirLine) {
    const char* bad[] = {"1\n\"open", "1\n\"a\"b\"", "1\n12x", "1\n\"a\"\"", "1\n--3", "1\n3 \"a\" 4.5"};
    for (const char* source : bad) {
        try {
            BuiltInData::parse(source);
            ADD_FAILURE() << "accepted: " << source;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos) << e.what();
        }
    }
}

TEST(BuiltInDataFormat, CursorRefusesTheWrongKindAndTooLargeNumbers) {
    const BuiltInData data = BuiltInData::parse("\"text\" 5 3000000000");
    DataCursor cursor(data);
    EXPECT_THROW(cursor.readNumber(), std::out_of_range);
    EXPECT_EQ(cursor.position(), 0u);  // nothing consumed
    EXPECT_EQ(cursor.readText(), "text");
    EXPECT_THROW(cursor.readText(), std::out_of_range);
    EXPECT_EQ(cursor.readNumber(), 5);
    EXPECT_THROW(cursor.readNumber(), std::out_of_range);
}

// Numbers are held in 32 bits; those beyond are kept aside as they were
// written, for the index to refuse at their line.
TEST(BuiltInDataFormat, NumbersAtAndBeyondThirtyTwoBits) {
    const BuiltInData data =
        BuiltInData::parse("-2147483648 2147483647 \"t\"\n2147483648 -2147483649 -1 9223372036854775807");
    ASSERT_EQ(data.size(), 7u);
    const int64_t expected[] = {INT32_MIN, INT32_MAX, 0, 2147483648LL, -2147483649LL, -1, INT64_MAX};
    for (size_t i = 0; i < data.size(); ++i) EXPECT_EQ(data.number(i), expected[i]) << i;
    EXPECT_TRUE(data.isText(2));
    EXPECT_FALSE(data.isText(3));
    EXPECT_EQ(data.lineOf(3), 2);
    DataCursor cursor(data);
    EXPECT_EQ(cursor.readNumber(), INT32_MIN);
    EXPECT_EQ(cursor.readNumber(), INT32_MAX);
    EXPECT_EQ(cursor.readText(), "t");
    EXPECT_THROW(cursor.readNumber(), std::out_of_range);
}

TEST(BuiltInDataFormat, FindLooksAtTextsOnly) {
    const BuiltInData data = BuiltInData::parse("\"END:\" 7 \"AB\" \"ABC\" \"END:\"");
    EXPECT_EQ(data.find("END:"), 0u);
    EXPECT_EQ(data.find("END:", 1), 4u);
    EXPECT_EQ(data.find("7"), BuiltInData::npos);
    EXPECT_EQ(data.findPrefix("ABC"), 3u);
    EXPECT_EQ(data.findPrefix("AB"), 2u);
}

TEST(BuiltInData, ReleaseIdentificationOpensTheProgramData) {
    DataCursor cursor;
    EXPECT_EQ(cursor.readText(), "92.06.00");
    EXPECT_EQ(cursor.readText(), "June, 1992");
}

}  // namespace
}  // namespace qlp
