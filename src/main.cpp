// qlptax: the Payroll Tax Tables utility.
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "commands/table_commands.h"
#include "platform/host_options.h"
#include "platform/program_location.h"
#include "platform/terminal_platform.h"
#include "shell/main_flow.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    qlp::HostOptions options = qlp::parseHostOptions(arguments);
    if (!options.error.empty()) {
        std::fprintf(stderr, "qlptax: %s\n\n%s", options.error.c_str(), qlp::hostOptionsHelp().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(qlp::hostOptionsHelp().c_str(), stdout);
        std::fputs(qlp::tableCommandsHelp().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("qlptax %s (withholding tables of June, 1992)\n", QLPTAX_VERSION_TEXT);
        return 0;
    }
    // --show, --export, --export-builtin and --diff run without the screen.
    if (!options.tableCommand.empty()) return qlp::runTableCommand(options.tableCommand, std::cout, std::cerr);

    qlp::ProgramExit result;
    try {
        qlp::TerminalPlatform::Options terminalOptions;
        terminalOptions.devices = options.devices;
        qlp::TerminalPlatform platform(terminalOptions);
        for (const auto& [letter, dir] : options.drives) platform.files().mapDrive(letter, dir);
        platform.files().setInstalledDataDirectory(qlp::installedDataDirectory());
        result = qlp::runProgram(platform, options.dosTail);
    } catch (const std::exception& error) {
        // An unusable terminal, or a fault of the program itself; the terminal
        // has been given back by the time we get here.
        std::fprintf(stderr, "qlptax: %s\n", error.what());
        return 1;
    }
    // Lines printed on the way out stay in the user's terminal.
    for (const std::string& line : result.lines) std::printf("%s\n", line.c_str());
    return result.status;
}
