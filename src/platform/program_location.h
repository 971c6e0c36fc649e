// Where the files installed with the program live: the help files it ships
// are in a data folder found from the location of the running executable,
// so that an installation moved to another prefix still finds them.
#pragma once

#include <string>
#include <string_view>

namespace qlp {

// The data folder of the running program (for /usr/bin/qlptax,
// /usr/share/qlptax), or empty when there is none.
std::string installedDataDirectory();

// The folder of the tax updates (YYYY.dat): "updates" in the data folder,
// or beside the program where it has no data folder (the build tree).
// Empty when there is neither.
std::string installedUpdatesDirectory();

// The data folder that belongs to an executable at the given host path:
// relativeDataDir taken from the executable's folder, when it is a folder.
// Empty otherwise.
std::string dataDirectoryBeside(std::string_view executablePath, std::string_view relativeDataDir);

}  // namespace qlp
