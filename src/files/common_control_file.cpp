#include "files/common_control_file.h"

#include <vector>

#include "shell/program.h"
#include "shell/startup.h"

namespace qlp {

// First cut: blocks 1 and 2 of the extended layout.
void readCommonControlFile(Program& p) {
    std::vector<uint8_t> bytes;
    p.files().readAll("COMMON.DAT", bytes);
    bytes.resize(std::max<size_t>(bytes.size(), 2200), 0);
    Settings& s = p.settings;
    s.companyName = std::string(reinterpret_cast<const char*>(bytes.data()), 30);
    s.dataPath = std::string(reinterpret_cast<const char*>(bytes.data() + 130), 20);
    auto i16 = [&](size_t o) { return static_cast<int16_t>(bytes[o] | (bytes[o + 1] << 8)); };
    ColourScheme& c = s.colours;
    c.displayType = i16(297);
    c.fieldColours = {i16(299), i16(301)};
    c.frameColours = {i16(303), i16(305)};
    c.spareA = {i16(307), i16(309)};
    c.titleLineColours = {i16(311), i16(313)};
    c.listColours = {i16(315), i16(317)};
    c.errorBoxColours = {i16(319), i16(321)};
    c.promptColours = {i16(323), i16(325)};
    c.questionBoxColours = {i16(327), i16(329)};
    c.spareB = {i16(331), i16(333)};
    s.soundOn = i16(335);
}

}  // namespace qlp
