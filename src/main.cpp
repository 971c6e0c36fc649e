// qlptax: the Payroll Tax Tables utility.
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "base/program_exit.h"
#include "commands/table_commands.h"
#include "platform/command_line.h"
#include "platform/host_config.h"
#include "platform/host_options.h"
#include "platform/program_location.h"
#include "platform/terminal_platform.h"
#include "shell/main_flow.h"
#include "shell/title_screen.h"
#include "taxdata/builtin_data.h"
#include "taxdata/catalogue.h"
#include "taxdata/catalogue_file.h"
#include "taxdata/tax_updates.h"

namespace {

// The lines of the way out, once the terminal has been given back: a
// user's cancel on standard output as the program words it, an error on
// standard error with the program's name before each line.
void printExitLines(const qlp::ProgramExit& exit) {
    for (const std::string& line : exit.lines) {
        if (exit.status == qlp::kExitDone) {
            std::printf("%s\n", line.c_str());
        } else if (!line.empty()) {
            std::fprintf(stderr, "qlptax: %s\n", line.c_str());
        }
    }
}

// The release as the title screen shows it ("92.06.00").
std::string releaseText() {
    qlp::DataCursor release(qlp::BuiltInData::instance(), 0);
    return release.readText();
}

// The configuration files under the command line; "" or the error. The
// tail's own /M or /C is the command line's colours.
std::string takeConfiguration(qlp::HostOptions& options, qlp::HostConfig& config) {
    if (std::string error = qlp::loadHostConfig(options, config); !error.empty()) return error;
    const std::string option = qlp::optionTextOf(options.dosTail);
    if (option == "/M" || option == "/C") config.colours = {option, "command line"};
    options.drives.clear();
    for (const auto& [letter, dir] : config.drives) options.drives[letter] = dir.value;
    options.devices.clear();
    for (const auto& [device, target] : config.devices) options.devices[device] = target.value;
    // A catalogue file named on the command line stands in for the files'
    // year, as a year on the command line would.
    if (!options.catalogue.empty() && config.year.origin != "command line") config.year = {};
    options.year = config.year.value;
    return "";
}

// A year the files name that no update has: said with the file and line.
std::string yearMessage(const std::string& message, const qlp::HostConfig& config) {
    if (config.year.origin == "command line" || message.rfind("--year ", 0) != 0) return message;
    return config.year.origin + ": " + message.substr(2);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    qlp::HostOptions options = qlp::parseHostOptions(arguments, qlp::isTableCommandOption);
    if (!options.error.empty()) {
        std::fputs(qlp::usageText(options.error).c_str(), stderr);
        return qlp::kExitUsage;
    }
    if (options.help) {
        std::fputs(qlp::hostOptionsHelp().c_str(), stdout);
        std::fputs(qlp::tableCommandsHelp().c_str(), stdout);
        return qlp::kExitDone;
    }
    if (options.version) {
        std::fputs(qlp::versionText(releaseText()).c_str(), stdout);
        return qlp::kExitDone;
    }
    // A configuration file the program cannot use stops it before anything
    // starts, as a wrong command line does.
    qlp::HostConfig config;
    if (const std::string error = takeConfiguration(options, config); !error.empty()) {
        std::fprintf(stderr, "qlptax: %s\n", error.c_str());
        return qlp::kExitUsage;
    }
    if (options.settings) {
        std::fputs(qlp::settingsText(config).c_str(), stdout);
        return qlp::kExitDone;
    }
    // Another catalogue file, or the tax update of a year: checked whole
    // before anything starts.
    qlp::ChosenCatalogue chosen;
    {
        qlp::DosFileSystem files;
        std::string message;
        const qlp::CatalogueRequest request{
            .file = options.catalogue, .year = options.year, .updatesDirectory = qlp::installedUpdatesDirectory()};
        switch (qlp::chooseCatalogue(files, request, chosen, message)) {
        case qlp::CatalogueChoice::Chosen: break;
        case qlp::CatalogueChoice::UnknownYear:
            std::fputs(qlp::usageText(yearMessage(message, config)).c_str(), stderr);
            return qlp::kExitUsage;
        case qlp::CatalogueChoice::Unusable:
            std::fprintf(stderr, "qlptax: %s\n", message.c_str());
            return qlp::kExitError;
        }
    }
    const qlp::CatalogueSource catalogue = chosen.source;
    if (options.listCodes) {
        for (const std::string& code : qlp::catalogueTableCodes(catalogue)) std::printf("%s\n", code.c_str());
        return qlp::kExitDone;
    }
    // The table commands and --print-tables run without the screen.
    if (!options.tableCommand.empty())
        return qlp::runTableCommand(options.tableCommand, std::cout, std::cerr, catalogue);

    qlp::ProgramExit result;
    try {
        qlp::TerminalPlatform::Options terminalOptions;
        terminalOptions.devices = options.devices;
        terminalOptions.requireTerminal = true;
        qlp::TerminalPlatform platform(terminalOptions);
        for (const auto& [letter, dir] : options.drives) platform.files().mapDrive(letter, dir);
        platform.files().setInstalledDataDirectory(qlp::installedDataDirectory());
        result = qlp::runProgram(platform, options.dosTail, catalogue, config.colours.value);
    } catch (const std::exception& error) {
        // No terminal to run on, or a fault of the program itself; the
        // terminal has been given back by the time we get here.
        std::fprintf(stderr, "qlptax: %s\n", error.what());
        return qlp::kExitError;
    }
    printExitLines(result);
    return result.status;
}
