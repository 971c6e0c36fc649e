// The window stack's store: four saved copies of the whole text screen.
#pragma once

#include <array>
#include <cstdint>

#include "platform/text_screen.h"

namespace qlp {

struct WindowStack {
    std::array<uint8_t, 4 * TextScreen::kBytes> saved{};
    int windowDepth = 0;
};

}  // namespace qlp
