#include "input/keyboard_layer.h"

#include <cctype>
#include <string>

#include "core/program.h"
#include "input/key_codes.h"
#include "screen/console.h"

namespace qlp {

namespace {

int keyCodeOf(RawKey raw) { return raw.ch != 0 ? raw.ch : 128 + raw.scan; }

void refusedKey(Program& p) { beep(p, 1, 1500); }

// Name of the macro an Alt key plays, or "" when the key is no macro key.
std::string macroNameOfAltKey(int code) {
    static const char* top = "QWERTYUIOP";
    static const char* middle = "ASDFGHJKL";
    static const char* bottom = "ZXCVBNM";
    if (code >= keys::kAltQ && code <= keys::kAltQ + 9) return std::string(1, top[code - keys::kAltQ]);
    if (code >= keys::kAltA && code <= keys::kAltA + 8) return std::string(1, middle[code - keys::kAltA]);
    if (code >= keys::kAltZ && code <= keys::kAltZ + 6) return std::string(1, bottom[code - keys::kAltZ]);
    if (code >= keys::kAlt1 && code <= keys::kAlt0) return std::string(1, code == keys::kAlt0 ? '0' : static_cast<char>('1' + code - keys::kAlt1));
    if (code >= keys::kAltF1 && code <= keys::kAltF10) return "F" + std::to_string(code - keys::kAltF1 + 1);
    return "";
}

std::string macroFileName(const Program& p, const std::string& name) { return p.settings.dataPath + "MACRO." + name; }

void writeInt16(DosFile& file, int64_t position, int value) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>((value >> 8) & 0xFF)};
    file.seek(position);
    file.write(bytes, 2);
}

void stopMacro(Program& p) {
    KeyboardState& k = p.keyboard;
    if (k.macroFile) k.macroFile->close();
    k.macroFile.reset();
    k.macroState = 0;
}

// Redraws the NUM and CAP indicators that differ from the lock keys; true
// when it drew something.
bool refreshIndicators(Program& p) {
    KeyboardState& k = p.keyboard;
    bool drawn = false;
    const uint8_t shift = p.platform.shiftState();
    const int num = shift & kNumLockBit;
    const int cap = shift & kCapsLockBit;
    if (num != k.numState || (num == 0 && k.numText[0] == 'N') || (num != 0 && k.numText[0] != 'N')) {
        k.numState = num;
        showIndicator(p, 1, num);
        drawn = true;
    }
    if (cap != k.capState || (cap == 0 && k.capText[0] == 'C') || (cap != 0 && k.capText[0] != 'C')) {
        k.capState = cap;
        showIndicator(p, 2, cap);
        drawn = true;
    }
    return drawn;
}

// The wait between looks at the lock keys: none (block) where nothing can
// change without a key.
int indicatorWaitMs(Program& p) {
    return p.keyboard.indicatorsOn && p.platform.lockStateReadable() ? kIndicatorRefreshMs : -1;
}

// Ctrl-R: names and starts a recording, stops one, or is refused while a
// macro plays.
void macroRecordControl(Program& p) {
    KeyboardState& k = p.keyboard;
    if (k.macroState == 1) {
        stopMacro(p);
        showIndicator(p, 3, 0);
        return;
    }
    if (k.macroState == 2) {
        showIndicator(p, 3, 0);
        refusedKey(p);
        return;
    }
    showIndicator(p, 3, -2);
    p.platform.present();
    while (!p.platform.waitForKey(-1)) {
    }
    const int code = keyCodeOf(p.platform.readRawKey());
    // A macro is named by a letter, a digit or F1..F10.
    std::string name;
    if (code < 128 && std::isalnum(code)) {
        name = std::string(1, static_cast<char>(std::toupper(code)));
    } else if (code >= keys::kF1 && code <= keys::kF10) {
        name = "F" + std::to_string(code - keys::kF1 + 1);
    }
    std::unique_ptr<DosFile> file;
    if (name.empty() || p.files().open(macroFileName(p, name), DosOpenMode::Binary, file) != 0) {
        showIndicator(p, 3, 0);
        refusedKey(p);
        return;
    }
    writeInt16(*file, 0, 0);
    k.macroFile = std::move(file);
    k.macroState = 1;
    k.macroLength = 0;
    showIndicator(p, 3, -1);
}

void macroPlaybackStart(Program& p, const std::string& name) {
    KeyboardState& k = p.keyboard;
    if (k.macroState != 0) {
        refusedKey(p);
        return;
    }
    const std::string fileName = macroFileName(p, name);
    std::unique_ptr<DosFile> file;
    if (p.files().open(fileName, DosOpenMode::Binary, file) != 0) {
        refusedKey(p);
        return;
    }
    if (file->size() == 0) {
        // No such macro. The open made the file only when there was none:
        // then it goes again; an empty file that was already there stays.
        const bool madeHere = file->created();
        file->close();
        if (madeHere) p.files().remove(fileName);
        refusedKey(p);
        return;
    }
    uint8_t count[2] = {0, 0};
    size_t got = 0;
    file->seek(0);
    file->read(count, 2, got);
    k.macroLength = static_cast<int16_t>(count[0] | (count[1] << 8));
    k.macroPlayed = 0;
    k.macroFile = std::move(file);
    k.macroState = 2;
    showIndicator(p, 4, -1);
}

// The next played key, or -1 when playback has ended (all keys played, or
// the file holds fewer than its count says).
int nextPlayedKey(Program& p) {
    KeyboardState& k = p.keyboard;
    if (k.macroPlayed < k.macroLength && k.macroFile) {
        uint8_t byte = 0;
        size_t got = 0;
        k.macroFile->seek(2 + k.macroPlayed);
        if (k.macroFile->read(&byte, 1, got) == 0 && got == 1) {
            ++k.macroPlayed;
            return byte;
        }
    }
    stopMacro(p);
    showIndicator(p, 4, 0);
    return -1;
}

void recordKey(Program& p, int code) {
    KeyboardState& k = p.keyboard;
    ++k.macroLength;
    writeInt16(*k.macroFile, 0, k.macroLength);
    writeInt16(*k.macroFile, 1 + k.macroLength, code);
    if (k.macroLength > 32000) {
        stopMacro(p);
        showIndicator(p, 3, 0);
    }
}

}  // namespace

int readKey(Program& p) {
    KeyboardState& k = p.keyboard;
    for (;;) {
        int code = -1;
        if (k.macroState == 2) code = nextPlayedKey(p);
        if (code < 0) {
            k.numText = "   ";
            k.capText = "   ";
            if (k.indicatorsOn) refreshIndicators(p);
            p.platform.present();
            // Woken only to look at the lock keys: the screen goes out again
            // only when an indicator has changed.
            while (!p.platform.waitForKey(indicatorWaitMs(p))) {
                if (k.indicatorsOn && refreshIndicators(p)) p.platform.present();
            }
            code = keyCodeOf(p.platform.readRawKey());
        }

        if (code >= 'a' && code <= 'z') {
            if (k.upperCaseKeys) code -= 32;
        } else if ((code >= keys::kF1 && code <= keys::kF10) || code == keys::kF12) {
            if (code == keys::kF12) code = keys::kF10;
            if (!fkeyEnabled(p, code - 186)) {
                refusedKey(p);
                continue;
            }
        } else if ((code >= keys::kShiftF1 && code <= keys::kShiftF10) || code == keys::kShiftF12) {
            if (code == keys::kShiftF12) code = keys::kShiftF10;
            if (!fkeyEnabled(p, code - 201)) {
                refusedKey(p);
                continue;
            }
        } else if (code == keys::kCtrlR) {
            macroRecordControl(p);
            continue;
        } else if (std::string name = macroNameOfAltKey(code); !name.empty()) {
            macroPlaybackStart(p, name);
            continue;
        } else {
            const bool accepted = (code >= 32 && code <= 221) || code == keys::kEsc || code == keys::kEnter ||
                                  code == keys::kTab || code == keys::kBackspace || code == keys::kCtrlPgUp ||
                                  code == keys::kCtrlPgDn || code == keys::kCtrlC;
            if (!accepted) {
                refusedKey(p);
                continue;
            }
        }
        if (k.macroState == 1) recordKey(p, code);
        return code;
    }
}

void beep(Program& p, int ticks, int hertz) {
    if (p.settings.soundOn != 0) p.platform.tone(ticks, hertz);
}

void showIndicator(Program& p, int which, int state) {
    std::string word;
    int col = 1;
    switch (which) {
    case 1: word = "NUM"; col = 8; break;
    case 2: word = "CAP"; col = 3; break;
    case 3: word = state == -2 ? "KEY?" : "REC "; col = 13; break;
    case 4: word = "PLAY"; col = 13; break;
    default: return;
    }
    TextScreen& screen = p.screen();
    uint8_t attr;
    if (state == 0) {
        word.assign(word.size(), static_cast<char>(screen.charAt(2, 1)));
        attr = screen.attrAt(2, 1);
    } else {
        const ColourPair prompt = p.settings.colours.promptColours;
        attr = static_cast<uint8_t>(16 * (prompt.bg & 7) + (prompt.fg & 15));
    }
    for (size_t i = 0; i < word.size(); ++i) screen.put(2, col + static_cast<int>(i), static_cast<uint8_t>(word[i]), attr);
    if (which == 1) p.keyboard.numText = word;
    if (which == 2) p.keyboard.capText = word;
}

void fkeyStack(Program& p, int op) {
    KeyboardState& k = p.keyboard;
    if (op == 1 && k.stackDepth >= 1) --k.stackDepth;
    if (k.stackDepth > 5 || k.stackDepth < 0) {
        std::string number = k.stackDepth < 0 ? std::to_string(k.stackDepth) : " " + std::to_string(k.stackDepth);
        printAt(p, 12, 20, " ***  ERROR! - FKEY NESTING DEPTH" + number + "  ***");
        return;
    }
    if (op == 1) {
        k.fkeys = k.stack[k.stackDepth];
        return;
    }
    if (op == 0 || op == 2 || op == 3 || op == 4) {
        k.stack[k.stackDepth] = k.fkeys;
        ++k.stackDepth;
        if (op >= 2) {
            for (int key = op - 1; key <= 20; ++key) {
                k.fkeys.enabled[key] = 0;
                k.fkeys.labels[key].clear();
            }
        }
    }
}

bool fkeyEnabled(const Program& p, int index) {
    return index >= 1 && index <= 20 && p.keyboard.fkeys.enabled[index] != 0;
}

void setFkey(Program& p, int index, bool enabled, std::string label) {
    if (index < 1 || index > 20) return;
    p.keyboard.fkeys.enabled[index] = enabled ? -1 : 0;
    p.keyboard.fkeys.labels[index] = std::move(label);
}

void enableFkey(Program& p, int index, bool enabled) {
    if (index < 1 || index > 20) return;
    p.keyboard.fkeys.enabled[index] = enabled ? -1 : 0;
}

}  // namespace qlp
