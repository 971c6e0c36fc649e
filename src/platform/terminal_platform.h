// The platform on a Linux terminal, through ncursesw: the text screen
// rendered in DOS colours with code page 437 shown as Unicode, keys decoded
// from terminfo into BIOS keys, the bell for tones.
#pragma once

#include <cstdio>
#include <map>
#include <string>

#include "platform/platform.h"

namespace qlp {

class TerminalPlatform : public Platform {
public:
    struct Options {
        std::map<std::string, std::string> devices;  // --device NAME=TARGET
        FILE* input = nullptr;                       // defaults: stdin/stdout
        FILE* output = nullptr;
        const char* terminalType = nullptr;  // default: $TERM
        // The program itself runs only where both streams are terminals: it
        // refuses to start otherwise, having written nothing. Off, the screen
        // can be rendered into a file.
        bool requireTerminal = false;
    };

    explicit TerminalPlatform(Options options);
    ~TerminalPlatform() override;

    // One terminal, one owner: a copy would give the terminal back twice.
    TerminalPlatform(const TerminalPlatform&) = delete;
    TerminalPlatform& operator=(const TerminalPlatform&) = delete;

    // Gives the terminal back (also done by the destructor and on signals).
    void restore();

    void present() override;
    bool waitForKey(int timeoutMs) override;
    bool keyWaiting() override;
    RawKey readRawKey() override;
    uint8_t shiftState() override;
    bool lockStateReadable() const override;
    void tone(int ticks, int hertz) override;
    CalendarDate today() override;
    // The output and the keyboard in one wait.
    OutputWait waitForOutput(int fd, int timeoutMs) override;
    OutputWait waitForEnd(int fd, int timeoutMs) override;
    int openDevice(std::string_view dosDevice, std::unique_ptr<OutputDevice>& device) override;
    int startProgram(std::string_view dosName) override;
    void removeOnSignal(const std::string& hostPath) override;

private:
    // The output fd (poll events) and the keyboard in one wait.
    OutputWait waitWithKeys(int fd, short events, int timeoutMs);
    struct Impl;
    Impl* impl_;
};

}  // namespace qlp
