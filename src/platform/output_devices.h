// The PC's output devices on a Linux host. Each DOS device goes to a target:
// a host file or device node, a command fed through a pipe ("|lp -d office",
// split into words, started without a shell), or nowhere.
//
//   LPT1: LPT2: LPT3: LP43:  the print spooler "|lp" when lp is on PATH;
//                            without one, opening reports device unavailable
//   COM1: .. COM4:           /dev/ttyS0 .. /dev/ttyS3
//   SCRN:                    discarded: the program's screen belongs to the
//                            text screen, so the screen device writes nowhere
//                            unless it is sent somewhere with --device SCRN=...
//
// A file target is appended to, as a printer adds pages; it is created when
// missing. Errors are DOS error numbers.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace qlp {

// A device that breaks lines longer than its line width, as DOS does after
// WIDTH "LPT1:", n: a carriage return and line feed after every width
// characters since the last line end. Width 0 (or 255 and more) leaves lines
// alone.
class LineWidthDevice : public OutputDevice {
public:
    int write(std::string_view bytes) override;
    void setLineWidth(int width) override { width_ = width; }
    void setWaiter(OutputWaiter* waiter) override { waiter_ = waiter; }

protected:
    OutputWaiter* waiter_ = nullptr;

    // Sends the bytes as they are; 0 or a DOS error number.
    virtual int writeRaw(std::string_view bytes) = 0;

private:
    int width_ = 0;
    int column_ = 0;
};

// Where a device goes: "" (nowhere), a path, or "|command words".
// routes holds the --device settings (names upper case, without colon).
// Returns 0, or 68 when the device is unknown or has no default target.
int deviceTarget(std::string_view dosDevice, const std::map<std::string, std::string>& routes, std::string& target);

// Opens a device on its target; 0 or a DOS error number.
int openOutputDevice(std::string_view dosDevice, const std::map<std::string, std::string>& routes,
                     std::unique_ptr<OutputDevice>& device);

// Opens a target as deviceTarget gives it; 0 or a DOS error number.
int openDeviceTarget(const std::string& target, std::unique_ptr<OutputDevice>& device);

// Sends sig to the process group of every command that reads device output
// now (each runs in a group of its own). Async-signal-safe: the program's
// signal handlers call it on the way out, so that a printing command ends
// with the program instead of living on without it.
void signalCommandGroups(int sig);

// True for the package's devices (LPT1..LPT3, LP43, COM1..COM4, SCRN), in
// any letter case, with or without the colon.
bool isPackageDevice(std::string_view dosDevice);

// The words of a command line, split at blanks and tabs (no quoting, no
// shell expansion).
std::vector<std::string> splitCommandWords(std::string_view command);

// True when an executable of that name is in one of the PATH directories.
bool commandOnPath(const std::string& name);

}  // namespace qlp
