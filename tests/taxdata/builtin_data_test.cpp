#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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

// Parsed data is read in place: items asked for out of order, far apart or
// backwards are the items read in order, with their lines, in a text with
// line ends of both kinds, comment lines and doubled quotes.
TEST(BuiltInDataFormat, ItemsReadOutOfOrderAreThoseReadInOrder) {
    std::string source = "# opening note\r\n";
    for (int n = 0; n < 300; ++n) {
        source += n % 7 == 0 ? "  # a note\r\n\n" : "";
        source += "\"name " + std::to_string(n) + (n % 5 == 0 ? " \"\"q\"\"" : "") + "\" " +
                  std::to_string(n * 10 - 7) + (n % 3 == 0 ? "\r\n" : "\n") + "-" + std::to_string(n) + "\n";
    }
    const BuiltInData data = BuiltInData::parse(source);
    ASSERT_EQ(data.size(), 900u);
    struct Item {
        bool isText;
        std::string text;
        int64_t number;
        int line;
    };
    std::vector<Item> inOrder;
    for (size_t i = 0; i < data.size(); ++i)
        inOrder.push_back({data.isText(i), std::string(data.text(i)), data.number(i), data.lineOf(i)});
    EXPECT_EQ(inOrder[15].text, "name 5 \"q\"");
    EXPECT_EQ(inOrder[16].number, 43);
    EXPECT_EQ(inOrder[17].number, -5);
    std::vector<size_t> orders[2];
    for (size_t i = data.size(); i-- > 0;) orders[0].push_back(i);
    for (size_t i = 0; i < data.size(); ++i) orders[1].push_back(i * 397 % data.size());
    for (const std::vector<size_t>& order : orders) {
        const BuiltInData fresh = BuiltInData::parse(source);
        for (size_t i : order) {
            EXPECT_EQ(fresh.lineOf(i), inOrder[i].line) << i;
            EXPECT_EQ(fresh.isText(i), inOrder[i].isText) << i;
            EXPECT_EQ(fresh.text(i), inOrder[i].text) << i;
            EXPECT_EQ(fresh.number(i), inOrder[i].number) << i;
        }
    }
    // The comment lines come in blocks of the lines one after the other,
    // each line without what stood before its "#" or after its end.
    std::vector<std::string> lines;
    for (const DataComment& block : data.comments())
        forEachCommentLine(block, [&](std::string_view line) { lines.emplace_back(line); });
    ASSERT_EQ(lines.size(), 44u);
    EXPECT_EQ(lines[0], "# opening note");
    EXPECT_EQ(lines[1], "# a note");
    EXPECT_EQ(data.comments()[0].text.find('\r'), 14u);  // one block: the opening note and the first note
    EXPECT_EQ(data.comments()[0].item, 0u);
    EXPECT_EQ(data.comments()[1].item, 21u);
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
