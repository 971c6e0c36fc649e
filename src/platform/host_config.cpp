#include "platform/host_config.h"

#include <fcntl.h>
#include <ini.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/output_devices.h"

namespace qlp {

namespace {

// A configuration file is a few lines; anything much larger is not one.
constexpr size_t kLargestFile = 64 * 1024;
// The parser reads lines of up to this many characters (with the line end);
// a longer line would be cut, so it is refused first.
constexpr size_t kLongestLine = 196;

std::string upper(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The file's text; "" with found false when it does not exist, or the
// reason it cannot be read in error.
std::string readWhole(const std::string& path, bool& found, std::string& error) {
    found = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) error = path + ": " + std::strerror(errno);
        return "";
    }
    found = true;
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = path + ": " + std::strerror(errno);
            break;
        }
        if (got == 0) break;
        text.append(buffer, static_cast<size_t>(got));
        if (text.size() > kLargestFile) {
            error = path + ": not a configuration file (larger than 64 KiB)";
            break;
        }
    }
    ::close(fd);
    return text;
}

// The number of the first line longer than the parser takes, or 0.
int firstLongLine(std::string_view text) {
    int line = 1;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        if (end - start > kLongestLine) return line;
        start = end + 1;
        ++line;
    }
    return 0;
}

// The parser's view of one file: its lines handed over one at a time (so
// that the line a setting stands on is known), and the settings it reads.
struct FileParse {
    std::string_view text;
    size_t at = 0;
    int line = 0;
    std::string path;
    HostConfig& config;
    std::string error;  // why the last refused line was refused

    std::string origin() const { return path + ":" + std::to_string(line); }
};

char* nextLine(char* into, int size, void* stream) {
    auto& parse = *static_cast<FileParse*>(stream);
    if (parse.at >= parse.text.size() || size < 2) return nullptr;
    size_t end = parse.text.find('\n', parse.at);
    end = end == std::string_view::npos ? parse.text.size() : end + 1;
    const size_t length = std::min(end - parse.at, static_cast<size_t>(size - 1));
    std::memcpy(into, parse.text.data() + parse.at, length);
    into[length] = '\0';
    parse.at += length;
    ++parse.line;
    return into;
}

std::string takeDrive(const std::string& name, const std::string& value, FileParse& parse) {
    if (name.size() != 1 || !std::isalpha(static_cast<unsigned char>(name[0])))
        return "a drive is one letter, e.g. C = /srv/books";
    if (!isFolder(value)) return "drive " + upper(name) + ": " + value + " is not a folder";
    parse.config.drives[upper(name)[0]] = {value, parse.origin()};
    return "";
}

std::string takeDevice(const std::string& name, const std::string& value, FileParse& parse) {
    if (!isPackageDevice(name) || name.back() == ':')
        return name + " is not a device (LPT1, LPT2, LPT3, LP43, COM1 to COM4, SCRN)";
    if (value[0] == '|' && splitCommandWords(value.substr(1)).empty())
        return "no command after '|', e.g. LPT1 = |lp -d office";
    parse.config.devices[upper(name)] = {value, parse.origin()};
    return "";
}

std::string takeSetting(const std::string& sectionName, const std::string& name, const std::string& value,
                        FileParse& parse) {
    const std::string section = upper(sectionName);
    const std::string key = upper(name);
    if (section == "DRIVES") return takeDrive(name, value, parse);
    if (section == "DEVICES") return takeDevice(name, value, parse);
    if (section == "TABLES" && key == "YEAR") {
        const auto isDigit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
        if (value.size() != 4 || !std::all_of(value.begin(), value.end(), isDigit))
            return "year needs four digits, e.g. year = 1993";
        parse.config.year = {value, parse.origin()};
        return "";
    }
    if (section == "SCREEN" && key == "COLOURS") {
        if (upper(value) != "/M" && upper(value) != "/C") return "colours is /M (monochrome) or /C (colour)";
        parse.config.colours = {upper(value), parse.origin()};
        return "";
    }
    if (section == "TABLES" || section == "SCREEN") return "unknown setting " + name;
    if (section.empty()) return name + " is outside a section ([drives], [devices], [tables], [screen])";
    return "unknown section [" + sectionName + "]";
}

int onSetting(void* user, const char* section, const char* name, const char* value) {
    auto& parse = *static_cast<FileParse*>(user);
    if (*value == '\0') {
        parse.error = std::string(name) + " has no value";
        return 0;
    }
    // "LPT1: = x" reads as the name LPT1 and the value "= x".
    if (*value == '=') {
        parse.error = std::string("write ") + name + " = VALUE, the name without a colon";
        return 0;
    }
    parse.error = takeSetting(section, name, value, parse);
    return parse.error.empty() ? 1 : 0;
}

}  // namespace

std::string systemConfigPath() {
    const char* path = std::getenv("QLPTAX_SYSTEM_CONFIG");
    return path && *path ? path : "/etc/qlptax.conf";
}

std::string userConfigPath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/qlptax/config";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.config/qlptax/config";
    return "";
}

std::string readConfigFile(const std::string& path, HostConfig& config, bool* found) {
    bool there = false;
    std::string error;
    const std::string text = readWhole(path, there, error);
    if (found) *found = there;
    if (!error.empty() || !there) return error;
    if (const int line = firstLongLine(text))
        return path + ":" + std::to_string(line) + ": line longer than " + std::to_string(kLongestLine) + " characters";
    // Comments take whole lines: a value is kept as written, ';' and all, and
    // an indented line is a line of its own.
    ini_allow_inline_comments = false;
    ini_allow_multiline = false;
    ini_stop_on_first_error = true;
    FileParse parse{.text = text, .path = path, .config = config};
    const int failed = ini_parse_stream(nextLine, &parse, onSetting, &parse);
    if (failed > 0) {
        const std::string why = parse.error.empty() ? "not a [section], a NAME = VALUE line or a comment" : parse.error;
        return path + ":" + std::to_string(failed) + ": " + why;
    }
    if (failed < 0) return path + ": cannot be read";
    return "";
}

std::string loadHostConfig(const HostOptions& commandLine, HostConfig& config) {
    config.systemFile = systemConfigPath();
    config.userFile = userConfigPath();
    std::string error = readConfigFile(config.systemFile, config, &config.systemFileRead);
    if (error.empty() && !config.userFile.empty())
        error = readConfigFile(config.userFile, config, &config.userFileRead);
    if (!error.empty()) return error;
    for (const auto& [letter, dir] : commandLine.drives) config.drives[letter] = {dir, "command line"};
    for (const auto& [device, target] : commandLine.devices) config.devices[device] = {target, "command line"};
    if (!commandLine.year.empty()) config.year = {commandLine.year, "command line"};
    return "";
}

namespace {
std::string settingLine(const std::string& name, const std::string& value, const std::string& origin) {
    std::string line = "  " + name;
    line.resize(std::max<size_t>(line.size() + 1, 14), ' ');
    line += value;
    line.resize(std::max<size_t>(line.size() + 2, 40), ' ');
    return line + origin + "\n";
}

std::string fileLine(const char* what, const std::string& path, bool read) {
    if (path.empty()) return std::string("  ") + what + "none (no home folder)\n";
    return std::string("  ") + what + path + (read ? "" : " (not present)") + "\n";
}
}  // namespace

std::string settingsText(const HostConfig& config) {
    std::string text = "Configuration files, each overriding the one before, then the command line:\n";
    text += fileLine("system file: ", config.systemFile, config.systemFileRead);
    text += fileLine("user file:   ", config.userFile, config.userFileRead);
    text += "\nSettings in force:\n";
    for (const auto& [letter, dir] : config.drives)
        text += settingLine(std::string("drive ") + letter + ":", dir.value, dir.origin);
    text += settingLine("other drives", "the current folder", "default");
    for (const auto& [device, target] : config.devices) text += settingLine(device, target.value, target.origin);
    if (config.devices.size() < 9)
        text += settingLine("other devices", "LPTn to the spooler (lp), COMn to /dev/ttyS*", "default");
    text += config.year.value.empty() ? settingLine("year", "the built-in tables", "default")
                                      : settingLine("year", config.year.value, config.year.origin);
    text += config.colours.value.empty() ? settingLine("colours", "as COMMON.DAT sets them", "default")
                                         : settingLine("colours", config.colours.value, config.colours.origin);
    return text;
}

}  // namespace qlp
