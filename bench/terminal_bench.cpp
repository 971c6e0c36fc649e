// Bytes the terminal backend sends for typical screen changes, next to the
// number of cells that changed: curses sends only what differs.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/terminal_platform.h"
#include "screen/console.h"
#include "screen/window_stack.h"
#include "shell/session_screen.h"
#include "widgets/ui.h"

namespace {

// A terminal backend that writes to a scratch file, with the session frame
// on the screen, and counters for what each present() sends.
class MeasuredTerminal {
public:
    explicit MeasuredTerminal(const char* terminalType) {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        ::setenv("LINES", "25", 1);
        ::setenv("COLUMNS", "80", 1);
        in_ = std::fopen("/dev/null", "r");
        out_ = std::tmpfile();
        qlp::TerminalPlatform::Options options;
        options.input = in_;
        options.output = out_;
        options.terminalType = terminalType;
        terminal_ = std::make_unique<qlp::TerminalPlatform>(options);
        program_ = std::make_unique<qlp::Ui>(*terminal_);
        qlp::drawSessionScreen(*program_);
        present();
        bytes = 0;
        cells = 0;
    }
    ~MeasuredTerminal() {
        program_.reset();
        terminal_.reset();
        std::fclose(in_);
        std::fclose(out_);
    }
    qlp::Ui& program() { return *program_; }
    qlp::TextScreen& screen() { return terminal_->screen(); }

    void present() {
        const uint8_t* memory = screen().memory();
        for (int i = 0; i < qlp::TextScreen::kBytes; i += 2)
            cells += (memory[i] != last_[i] || memory[i + 1] != last_[i + 1]) ? 1 : 0;
        std::memcpy(last_.data(), memory, last_.size());
        terminal_->present();
        struct stat info {};
        ::fstat(fileno(out_), &info);
        bytes += static_cast<double>(info.st_size) - written_;
        written_ = static_cast<double>(info.st_size);
    }

    void report(benchmark::State& state) {
        state.counters["bytes_per_op"] = benchmark::Counter(bytes, benchmark::Counter::kAvgIterations);
        state.counters["cells_per_op"] = benchmark::Counter(cells, benchmark::Counter::kAvgIterations);
    }

    double bytes = 0;
    double cells = 0;

private:
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
    double written_ = 0;
    std::array<uint8_t, qlp::TextScreen::kBytes> last_{};
    std::unique_ptr<qlp::TerminalPlatform> terminal_;
    std::unique_ptr<qlp::Ui> program_;
};

const char* terminalType(benchmark::State& state) { return state.range(0) == 16 ? "tmux-256color" : "xterm"; }

void BM_CursorMove(benchmark::State& state) {
    MeasuredTerminal t(terminalType(state));
    t.screen().showCursor(true);
    bool far = false;
    for (auto _ : state) {
        far = !far;
        t.screen().setCursor(far ? 20 : 6, far ? 60 : 6);
        t.present();
    }
    t.report(state);
}

void BM_OneChangedCell(benchmark::State& state) {
    MeasuredTerminal t(terminalType(state));
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        t.screen().put(12, 40, flip ? 'A' : 'B', t.screen().attrAt(12, 40));
        t.present();
    }
    t.report(state);
}

// A message box as the program draws one: saved screen, shadowed box with
// two lines of text, shown; then the screen restored and shown again.
void BM_WindowPushAndPop(benchmark::State& state) {
    MeasuredTerminal t(terminalType(state));
    qlp::Ui& p = t.program();
    for (auto _ : state) {
        qlp::pushWindow(p.console);
        qlp::drawShadowBox(p.console, {.left = 10, .right = 70, .top = 10, .bottom = 15, .colours = {15, 4}});
        qlp::printAt(p.console, 12, 16, "Press ENTER to delete highlighted table.");
        qlp::printAt(p.console, 13, 16, "Press ESC to cancel.");
        t.present();
        qlp::popWindow(p.console);
        t.present();
    }
    t.report(state);
}

// For comparison: every cell changes (the colours of the whole screen).
void BM_WholeScreenChanged(benchmark::State& state) {
    MeasuredTerminal t(terminalType(state));
    uint8_t* memory = t.screen().memory();
    for (auto _ : state) {
        for (int i = 1; i < qlp::TextScreen::kBytes; i += 2) memory[i] ^= 0x10;
        t.present();
    }
    t.report(state);
}

}  // namespace

// Argument: the number of colours of the terminal (16: tmux-256color, 8: xterm).
BENCHMARK(BM_CursorMove)->Arg(16)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneChangedCell)->Arg(16)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowPushAndPop)->Arg(16)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeScreenChanged)->Arg(16)->Arg(8)->Unit(benchmark::kMicrosecond);
