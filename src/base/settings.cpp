#include "base/settings.h"

namespace qlp {

ColourScheme ColourScheme::monochrome() {
    ColourScheme s;
    s.displayType = 0;
    s.fieldColours = {15, 0};
    s.frameColours = {7, 0};
    s.spareA = {0, 7};
    s.titleLineColours = {0, 7};
    s.listColours = {0, 7};
    s.errorBoxColours = {0, 7};
    s.promptColours = {7, 0};
    s.questionBoxColours = {0, 7};
    s.spareB = {0, 0};
    return s;
}

ColourScheme ColourScheme::colour() {
    ColourScheme s;
    s.displayType = 2;
    s.fieldColours = {1, 7};
    s.frameColours = {0, 7};
    s.spareA = {1, 3};
    s.titleLineColours = {0, 3};
    s.listColours = {7, 1};
    s.errorBoxColours = {7, 4};
    s.promptColours = {14, 0};
    s.questionBoxColours = {0, 2};
    s.spareB = {0, 0};
    return s;
}

}  // namespace qlp
