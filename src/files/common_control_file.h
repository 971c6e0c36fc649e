// The extended layout of the common control file COMMON.DAT, used when a
// "QLBNK.*" file is present.
#pragma once

namespace qlp {

struct Program;

void readCommonControlFile(Program& p);

}  // namespace qlp
