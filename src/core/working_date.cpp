#include "core/working_date.h"

#include <cstdio>
#include <string>

#include "core/program.h"

namespace qlp {

std::string dateText(int32_t date) {
    std::string digits = std::to_string(date < 0 ? -static_cast<int64_t>(date) : date);
    if (digits.size() < 6) digits.insert(0, 6 - digits.size(), '0');
    return digits.substr(2, 2) + "/" + digits.substr(4, 2) + "/" + digits.substr(0, 2);
}

int periodOfDate(const Program& p, int32_t date) {
    const Settings& s = p.settings;
    const int last = s.lastPeriod < 16 ? s.lastPeriod : 16;
    for (int period = 0; period <= last; ++period)
        if (s.periodStart[period] <= date && date <= s.periodEnd[period]) return period;
    return date < s.periodStart[0] ? 0 : -1;
}

}  // namespace qlp
