#include "core/file_checks.h"

#include "core/program.h"

namespace qlp {

bool fileExists(Program& p, std::string_view pattern) { return p.files().findFirst(pattern); }

double diskFreeBytes(Program& p, int drive) { return p.platform.diskFreeBytes(drive); }

}  // namespace qlp
