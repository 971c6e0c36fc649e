#include "core/program.h"

namespace qlp {

Program::Program(Platform& platform) : platform(platform) {}

void Program::closeFile(int number) {
    if (number < 0 || number >= static_cast<int>(openFiles.size())) return;
    if (openFiles[number]) {
        openFiles[number]->close();
        openFiles[number].reset();
    }
}

void Program::closeAllFiles() {
    for (size_t i = 0; i < openFiles.size(); ++i) closeFile(static_cast<int>(i));
}

}  // namespace qlp
