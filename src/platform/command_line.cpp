#include "platform/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>

namespace qlp {

SplitArguments splitAtOptionsEnd(const std::vector<std::string>& arguments) {
    SplitArguments split;
    const auto end = std::find(arguments.begin(), arguments.end(), "--");
    split.options.assign(arguments.begin(), end);
    if (end != arguments.end()) {
        split.ended = true;
        split.operands.assign(end + 1, arguments.end());
    }
    return split;
}

void prepareParser(CLI::App& app) {
    app.set_help_flag();
    app.allow_extras();
}

CLI::Option* addValueOption(CLI::App& app, const std::string& names, std::vector<std::string>& values, int count) {
    return app.add_option(names, values)
        ->expected(0, count)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

CLI::Option* addFlag(CLI::App& app, const std::string& names, bool& given) {
    return app.add_flag(names, given)->disable_flag_override();
}

namespace {
// The name of an argument as an option ("--show=A" is "--show").
std::string optionName(const std::string& argument) { return argument.substr(0, argument.find('=')); }

const CLI::Option* optionOf(const CLI::App& app, const std::string& argument) {
    if (argument.size() < 2 || argument[0] != '-') return nullptr;
    return app.get_option_no_throw(optionName(argument));
}
}  // namespace

std::string parseArguments(CLI::App& app, const std::vector<std::string>& arguments) {
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& error) {
        // A value given to a flag: the option with that value is unknown.
        for (const std::string& argument : arguments) {
            const CLI::Option* option = optionOf(app, argument);
            if (option != nullptr && option->get_expected_max() == 0 && argument.find('=') != std::string::npos)
                return "unknown option " + argument;
        }
        return error.what();
    }
    return "";
}

bool namesOption(const CLI::App& app, const std::string& argument) { return optionOf(app, argument) != nullptr; }

std::string usageText(const std::string& message) {
    return "qlptax: " + message + "\nTry 'qlptax --help' for more information.\n";
}

}  // namespace qlp
