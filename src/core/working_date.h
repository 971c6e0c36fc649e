// The working date and the accounting periods.
#pragma once

#include <cstdint>
#include <string>

namespace qlp {

struct Program;

std::string dateText(int32_t date);  // YYMMDD -> MM/DD/YY
int periodOfDate(const Program& p, int32_t date);

}  // namespace qlp
