// A platform for running a report from the command line: the screen lives in
// memory only, no key is ever waiting, and a question the program would put
// to the user (a retry box, say) cannot be answered: asking for a key throws
// AnswerNeeded, which the command turns into its own error.
#pragma once

#include <stdexcept>

#include "platform/platform.h"

namespace qlp {

struct AnswerNeeded : std::runtime_error {
    AnswerNeeded() : std::runtime_error("the report asked a question that has no one to answer it") {}
};

class BatchPlatform : public Platform {
public:
    bool waitForKey(int timeoutMs) override;
    bool keyWaiting() override { return false; }
    RawKey readRawKey() override;
    uint8_t shiftState() override { return 0; }
    bool lockStateReadable() const override { return false; }
    void tone(int, int) override {}
    CalendarDate today() override;
    // Reports from the command line go to files only.
    int openDevice(std::string_view dosDevice, std::unique_ptr<OutputDevice>& device) override;
    int startProgram(std::string_view dosName) override;
};

}  // namespace qlp
