#include "core/working_date.h"

#include <gtest/gtest.h>

#include "core/program.h"
#include "platform/headless_platform.h"

namespace qlp {
namespace {

TEST(DateText, YymmddShownAsMonthDayYear) {
    EXPECT_EQ(dateText(920615), "06/15/92");
    EXPECT_EQ(dateText(10203), "02/03/01");  // leading zeros of the year come back
    EXPECT_EQ(dateText(0), "00/00/00");
}

TEST(PeriodOfDate, PeriodBoundsAndDatesOutsideThem) {
    HeadlessPlatform platform;
    Program p(platform);
    Settings& s = p.settings;
    s.lastPeriod = 2;
    s.periodStart = {};
    s.periodEnd = {};
    s.periodStart[0] = 920101;
    s.periodEnd[0] = 920131;
    s.periodStart[1] = 920201;
    s.periodEnd[1] = 920229;
    s.periodStart[2] = 920301;
    s.periodEnd[2] = 920331;
    struct Case {
        int32_t date;
        int period;
    } cases[] = {
        {920101, 0},  {920131, 0}, {920201, 1},
        {920215, 1},  {920331, 2}, {911231, 0},  // before the first period: taken as the first
        {920401, -1},                            // after the last one: none
    };
    for (const Case& c : cases) EXPECT_EQ(periodOfDate(p, c.date), c.period) << c.date;

    // Periods above the last are not looked at.
    s.periodStart[3] = 920401;
    s.periodEnd[3] = 920430;
    EXPECT_EQ(periodOfDate(p, 920415), -1);
    s.lastPeriod = 3;
    EXPECT_EQ(periodOfDate(p, 920415), 3);
}

}  // namespace
}  // namespace qlp
