#include "platform/headless_platform.h"

#include "platform/dos_error.h"
#include "platform/output_devices.h"

namespace qlp {

HeadlessPlatform& HeadlessPlatform::key(int code, Check check) {
    RawKey raw;
    if (code >= 128) {
        raw.scan = static_cast<uint8_t>(code - 128);
    } else {
        raw.ch = static_cast<uint8_t>(code);
    }
    return this->raw(raw, std::move(check));
}

HeadlessPlatform& HeadlessPlatform::type(std::string_view text) {
    for (char c : text) raw(RawKey{static_cast<uint8_t>(c), 0});
    return *this;
}

HeadlessPlatform& HeadlessPlatform::raw(RawKey key, Check check) {
    Step step;
    step.kind = Step::Key;
    step.key = key;
    step.check = std::move(check);
    script_.push_back(std::move(step));
    return *this;
}

HeadlessPlatform& HeadlessPlatform::shiftChange(uint8_t state) {
    Step step;
    step.kind = Step::Shift;
    step.shift = state;
    script_.push_back(std::move(step));
    return *this;
}

HeadlessPlatform& HeadlessPlatform::check(Check check) {
    Step step;
    step.kind = Step::CheckOnly;
    step.check = std::move(check);
    script_.push_back(std::move(step));
    return *this;
}

HeadlessPlatform& HeadlessPlatform::quietPolls(int n) {
    if (n <= 0) return *this;
    Step step;
    step.kind = Step::Quiet;
    step.quietPolls = n;
    script_.push_back(std::move(step));
    return *this;
}

size_t HeadlessPlatform::pendingKeys() const {
    size_t n = 0;
    for (const Step& step : script_) n += step.kind == Step::Key;
    return n;
}

void HeadlessPlatform::runPendingChecks() {
    while (!script_.empty() && (script_.front().kind == Step::CheckOnly || script_.front().kind == Step::Quiet)) {
        Check check = std::move(script_.front().check);
        script_.pop_front();
        if (check) check(screen_);
    }
}

void HeadlessPlatform::exhausted() {
    throw ScriptExhausted("the program asked for a key after the script ended; screen:\n" + screen_.dump());
}

bool HeadlessPlatform::waitForKey(int) {
    runPendingChecks();
    if (script_.empty()) exhausted();
    if (script_.front().kind == Step::Shift) {
        shiftState_ = script_.front().shift;
        script_.pop_front();
        return false;  // the wait timed out with the new state in place
    }
    return true;
}

bool HeadlessPlatform::keyWaiting() {
    if (!script_.empty() && script_.front().kind == Step::Quiet) {
        if (--script_.front().quietPolls <= 0) script_.pop_front();
        return false;
    }
    return !script_.empty() && script_.front().kind == Step::Key;
}

RawKey HeadlessPlatform::readRawKey() {
    for (;;) {
        runPendingChecks();
        if (script_.empty()) exhausted();
        Step& step = script_.front();
        if (step.kind == Step::Shift) {
            shiftState_ = step.shift;
            script_.pop_front();
            continue;
        }
        Check check = std::move(step.check);
        RawKey key = step.key;
        script_.pop_front();
        if (check) check(screen_);
        return key;
    }
}

namespace {
// Records what the program writes, broken at the device's line width as a
// real device would break it.
class RecordingDevice : public LineWidthDevice {
public:
    RecordingDevice(std::string& sink, std::pair<int, int> failure) : sink_(sink), failure_(failure) {}
    int close() override { return 0; }

protected:
    int writeRaw(std::string_view bytes) override {
        if (failure_.first > 0 && ++writes_ == failure_.first) return failure_.second;
        sink_.append(bytes);
        return 0;
    }

private:
    std::string& sink_;
    std::pair<int, int> failure_;
    int writes_ = 0;
};
}  // namespace

int HeadlessPlatform::openDevice(std::string_view dosDevice, std::unique_ptr<OutputDevice>& device) {
    std::string name(dosDevice);
    if (auto it = deviceOpenError.find(name); it != deviceOpenError.end() && it->second != 0) return it->second;
    std::pair<int, int> failure{0, 0};
    if (auto it = deviceWriteError.find(name); it != deviceWriteError.end()) failure = it->second;
    device = std::make_unique<RecordingDevice>(deviceOutput[name], failure);
    return 0;
}

int HeadlessPlatform::startProgram(std::string_view dosName) {
    startedPrograms.emplace_back(dosName);
    return 0;
}

}  // namespace qlp
