// The PC as the program sees it: text screen, keyboard, speaker, clock, disk
// files, output devices and program start. Two backends implement it: the
// terminal (ncursesw) and the headless one that tests drive with scripts.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/dos_files.h"
#include "platform/text_screen.h"

namespace qlp {

// A key as the BIOS delivers it: a character, or a zero character and a scan
// code for an extended key.
// Raised by a backend when its keyboard can no longer deliver keys (the
// terminal has been closed); the program above turns it into its own end.
struct TerminalGone : std::runtime_error {
    TerminalGone() : std::runtime_error("the terminal has gone away.") {}
    explicit TerminalGone(const char* why) : std::runtime_error(why) {}
};

struct RawKey {
    uint8_t ch = 0;
    uint8_t scan = 0;
};

// Keyboard shift-state bits of the BIOS status byte.
constexpr uint8_t kNumLockBit = 0x20;
constexpr uint8_t kCapsLockBit = 0x40;

struct CalendarDate {
    int year = 1992;
    int month = 1;
    int day = 1;
};

// Asked by a device whose output cannot take more bytes now (a printer
// command that stops reading, a full pipe): waits for it to take more, with
// the keyboard served meanwhile. False gives up; the write then fails with
// the device time-out (24).
class OutputWaiter {
public:
    virtual ~OutputWaiter() = default;
    virtual bool waitWritable(int fd) = 0;
    // Asked again and again while a device's command still runs after its
    // output has ended (a spooler that has read everything and takes its
    // time): waits a short while for fd to become readable, which it does
    // when the command ends (-1 where the host gives no such descriptor),
    // with the keyboard served meanwhile. False gives the command up: it is
    // ended, and the close fails with the device time-out (24).
    virtual bool waitEnded(int fd) = 0;
};

// An opened output device ("LPT1:", "COM1:", ...). Errors are DOS numbers.
class OutputDevice {
public:
    virtual ~OutputDevice() = default;
    virtual int write(std::string_view bytes) = 0;
    virtual int close() = 0;
    // Gives the output up (a cancelled print): a command reading it is ended
    // instead of waited for, so a printer command that has stopped reading
    // cannot hold the program.
    virtual void abandon() { close(); }
    virtual void setLineWidth(int width) { (void)width; }
    // Who waits when the device cannot take more bytes now; without one a
    // write waits as long as it takes.
    virtual void setWaiter(OutputWaiter* waiter) { (void)waiter; }
};

// What ended a wait for an output.
enum class OutputWait { Writable, Key, Timeout };

class Platform {
public:
    virtual ~Platform() = default;

    TextScreen& screen() { return screen_; }
    const TextScreen& screen() const { return screen_; }
    DosFileSystem& files() { return files_; }

    // Shows what the screen memory holds (the terminal sends the changed
    // cells; headless does nothing).
    virtual void present() {}

    // Blocks until a key is waiting or timeoutMs has passed; true when a key
    // is waiting. Never spins.
    virtual bool waitForKey(int timeoutMs) = 0;
    // Non-blocking test.
    virtual bool keyWaiting() = 0;
    // Reads the waiting key (blocks when none is).
    virtual RawKey readRawKey() = 0;
    virtual uint8_t shiftState() = 0;
    // False where shiftState cannot tell the lock keys (it gives 0 then):
    // nothing needs to look at them while waiting.
    virtual bool lockStateReadable() const { return true; }

    virtual void tone(int ticks, int hertz) = 0;
    virtual CalendarDate today() = 0;
    virtual double diskFreeBytes(int drive) { return files_.freeBytes(drive); }

    // Waits until the output fd can take bytes, a key is waiting or
    // timeoutMs has passed, whichever comes first.
    virtual OutputWait waitForOutput(int fd, int timeoutMs);
    // The same for fd to become readable (Writable then says it is ready);
    // a negative fd waits for a key or the time only.
    virtual OutputWait waitForEnd(int fd, int timeoutMs);

    // Opens an output device by its DOS name; 0 or a DOS error number.
    virtual int openDevice(std::string_view dosDevice, std::unique_ptr<OutputDevice>& device) = 0;

    // Replaces this program by another one, found by its DOS name. Returns
    // only when that fails (with a DOS error number).
    virtual int startProgram(std::string_view dosName) = 0;

    // A file that goes if a signal ends the program (the screen report while
    // it is viewed); an empty path names none. Headless keeps it only.
    virtual void removeOnSignal(const std::string& hostPath) { removedOnSignal_ = hostPath; }
    const std::string& removedOnSignal() const { return removedOnSignal_; }

protected:
    TextScreen screen_;
    std::string removedOnSignal_;
    DosFileSystem files_;
};

}  // namespace qlp
