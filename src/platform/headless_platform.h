// The platform without a terminal, for tests and benchmarks: keys come from a
// script, each optionally preceded by a check that runs when the program asks
// for that key. A program that asks for a key after the script has ended
// throws ScriptExhausted at once, with the screen in the message.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace qlp {

class ScriptExhausted : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ToneRequest {
    int ticks;
    int hertz;
};

class HeadlessPlatform : public Platform {
public:
    using Check = std::function<void(const TextScreen&)>;

    // Queues a key by its key code: below 128 a character, 128 and above an
    // extended key (128 + scan code).
    HeadlessPlatform& key(int code, Check check = {});
    // Queues each character of text as a plain key.
    HeadlessPlatform& type(std::string_view text);
    // Queues a raw BIOS key.
    HeadlessPlatform& raw(RawKey key, Check check = {});
    // Queues a change of the shift-state byte; the program sees it while it
    // waits, before the next key.
    HeadlessPlatform& shiftChange(uint8_t state);
    // Queues a check that runs when the program next asks for a key.
    HeadlessPlatform& check(Check check);
    // The next n key tests without waiting (keyWaiting) find no key, as if
    // the keys after this point were typed a little later; a program that
    // waits for a key passes this point at once.
    HeadlessPlatform& quietPolls(int n);

    size_t pendingKeys() const;

    void setToday(CalendarDate date) { today_ = date; }
    void setDiskFree(double bytes) { diskFree_ = bytes; }
    // Output written to each device, by device name.
    std::map<std::string, std::string> deviceOutput;
    // Device errors to report: on open (by name) and on the n-th write.
    std::map<std::string, int> deviceOpenError;
    std::map<std::string, std::pair<int, int>> deviceWriteError;  // name -> (write number, error)

    std::vector<ToneRequest> tones;
    std::vector<std::string> startedPrograms;

    bool waitForKey(int timeoutMs) override;
    bool keyWaiting() override;
    RawKey readRawKey() override;
    uint8_t shiftState() override { return shiftState_; }
    void tone(int ticks, int hertz) override { tones.push_back({ticks, hertz}); }
    CalendarDate today() override { return today_; }
    double diskFreeBytes(int drive) override { return diskFree_ >= 0 ? diskFree_ : Platform::diskFreeBytes(drive); }
    int openDevice(std::string_view dosDevice, std::unique_ptr<OutputDevice>& device) override;
    int startProgram(std::string_view dosName) override;

private:
    struct Step {
        enum Kind { Key, Shift, CheckOnly, Quiet } kind = Key;
        RawKey key;
        uint8_t shift = 0;
        int quietPolls = 0;
        Check check;
    };
    void runPendingChecks();
    [[noreturn]] void exhausted();

    std::deque<Step> script_;
    uint8_t shiftState_ = 0;
    CalendarDate today_{1992, 6, 15};
    double diskFree_ = -1;
};

}  // namespace qlp
