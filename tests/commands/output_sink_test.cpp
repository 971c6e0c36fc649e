#include "commands/output_sink.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>

namespace qlp {
namespace {

// The sink hands its bytes on in blocks; what reaches the stream must be
// every piece in order, also where pieces straddle a block or outgrow one.
TEST(OutputSink, PiecesReachTheStreamInOrderAcrossBlocks) {
    std::ostringstream stream;
    std::string expected;
    {
        OutputSink out(stream);
        const std::string longer(200 * 1024, 'x');  // more than a block, written past the buffer
        for (int round = 0; round < 3; ++round) {
            const std::string piece = "piece " + std::to_string(round) + ',';
            for (int n = 0; n < 5000; ++n) {
                out << piece;
                out.number(n) << ';';
                expected += piece + std::to_string(n) + ';';
            }
            out << longer;
            expected += longer;
            out.repeat(' ', 70000);
            expected.append(70000, ' ');
            char* at = out.room(3);
            at[0] = 'a';
            at[1] = 'b';
            out.claim(at + 2);
            expected += "ab";
        }
    }
    EXPECT_EQ(stream.str().size(), expected.size());
    EXPECT_TRUE(stream.str() == expected);
}

TEST(OutputSink, NumbersAndExactDecimals) {
    constexpr int64_t kLowest = std::numeric_limits<int64_t>::min();
    struct Case {
        int64_t value;
        int decimals;
        const char* text;
    } cases[] = {
        {-594, 2, "-5.94"},
        {1500000, 5, "15.00000"},
        {100, 5, "0.00100"},
        {0, 2, "0.00"},
        {-5, 2, "-0.05"},
        {7, 0, "7"},
        {-7, -1, "-7"},
        {5, 20, "0.00000000000000000005"},
        {-12, 19, "-0.0000000000000000012"},
        {kLowest, 2, "-92233720368547758.08"},
    };
    for (const Case& c : cases) {
        std::ostringstream stream;
        {
            OutputSink out(stream);
            out.decimal(c.value, c.decimals);
        }
        EXPECT_EQ(stream.str(), c.text) << c.value << " with " << c.decimals << " decimals";
    }
    std::ostringstream stream;
    {
        OutputSink out(stream);
        out.number(kLowest) << ' ';
        out.number(std::numeric_limits<int64_t>::max());
    }
    EXPECT_EQ(stream.str(), "-9223372036854775808 9223372036854775807");
}

}  // namespace
}  // namespace qlp
