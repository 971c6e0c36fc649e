#include "input/keyboard_layer.h"

#include <cctype>
#include <string>

#include "input/key_codes.h"
#include "screen/console.h"

namespace qlp {

namespace {

int keyCodeOf(RawKey raw) { return raw.ch != 0 ? raw.ch : 128 + raw.scan; }

// Name of the macro an Alt key plays, or "" when the key is no macro key.
std::string macroNameOfAltKey(int code) {
    static const char* top = "QWERTYUIOP";
    static const char* middle = "ASDFGHJKL";
    static const char* bottom = "ZXCVBNM";
    if (code >= keys::kAltQ && code <= keys::kAltQ + 9) return std::string(1, top[code - keys::kAltQ]);
    if (code >= keys::kAltA && code <= keys::kAltA + 8) return std::string(1, middle[code - keys::kAltA]);
    if (code >= keys::kAltZ && code <= keys::kAltZ + 6) return std::string(1, bottom[code - keys::kAltZ]);
    if (code >= keys::kAlt1 && code <= keys::kAlt0)
        return std::string(1, code == keys::kAlt0 ? '0' : static_cast<char>('1' + code - keys::kAlt1));
    if (code >= keys::kAltF1 && code <= keys::kAltF10) return "F" + std::to_string(code - keys::kAltF1 + 1);
    return "";
}

std::string macroFileName(const Keyboard& k, const std::string& name) { return k.settings.dataPath + "MACRO." + name; }

void writeInt16(DosFile& file, int64_t position, int value) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>((value >> 8) & 0xFF)};
    file.seek(position);
    file.write(bytes, 2);
}

// Redraws the NUM and CAP indicators that differ from the lock keys; true
// when it drew something.
bool refreshIndicators(Keyboard& k) {
    bool drawn = false;
    const uint8_t shift = k.platform.shiftState();
    const int num = shift & kNumLockBit;
    const int cap = shift & kCapsLockBit;
    if (num != k.numState || (num == 0 && k.numText[0] == 'N') || (num != 0 && k.numText[0] != 'N')) {
        k.numState = num;
        showIndicator(k, Indicator::Num, num);
        drawn = true;
    }
    if (cap != k.capState || (cap == 0 && k.capText[0] == 'C') || (cap != 0 && k.capText[0] != 'C')) {
        k.capState = cap;
        showIndicator(k, Indicator::Caps, cap);
        drawn = true;
    }
    return drawn;
}

// The wait between looks at the lock keys: none (block) where nothing can
// change without a key.
int indicatorWaitMs(Keyboard& k) { return k.indicatorsOn && k.platform.lockStateReadable() ? kIndicatorRefreshMs : -1; }

// Ctrl-R: names and starts a recording, stops one, or is refused while a
// macro plays.
void macroRecordControl(Keyboard& k) {
    if (k.macroState == MacroState::Recording) {
        k.stopMacro();
        showIndicator(k, Indicator::Record, 0);
        return;
    }
    if (k.macroState == MacroState::Playing) {
        showIndicator(k, Indicator::Record, 0);
        refusalBeep(k);
        return;
    }
    showIndicator(k, Indicator::Record, -2);
    k.platform.present();
    while (!k.platform.waitForKey(-1)) {}
    const int code = keyCodeOf(k.platform.readRawKey());
    // A macro is named by a letter, a digit or F1..F10.
    std::string name;
    if (code < 128 && std::isalnum(code)) {
        name = std::string(1, static_cast<char>(std::toupper(code)));
    } else if (code >= keys::kF1 && code <= keys::kF10) {
        name = "F" + std::to_string(code - keys::kF1 + 1);
    }
    std::unique_ptr<DosFile> file;
    // Never through a link: recording writes the file it opens.
    if (name.empty() ||
        k.platform.files().open(macroFileName(k, name), DosOpenMode::Binary, file, DosLinks::Refuse) != 0) {
        showIndicator(k, Indicator::Record, 0);
        refusalBeep(k);
        return;
    }
    writeInt16(*file, 0, 0);
    k.macroFile = std::move(file);
    k.macroState = MacroState::Recording;
    k.macroLength = 0;
    showIndicator(k, Indicator::Record, -1);
}

void macroPlaybackStart(Keyboard& k, const std::string& name) {
    if (k.macroState != MacroState::Idle) {
        refusalBeep(k);
        return;
    }
    const std::string fileName = macroFileName(k, name);
    std::unique_ptr<DosFile> file;
    if (k.platform.files().open(fileName, DosOpenMode::Binary, file, DosLinks::Refuse) != 0) {
        refusalBeep(k);
        return;
    }
    if (file->size() == 0) {
        // No such macro. The open made the file only when there was none:
        // then it goes again; an empty file that was already there stays.
        const bool madeHere = file->created();
        file->close();
        if (madeHere) k.platform.files().remove(fileName);
        refusalBeep(k);
        return;
    }
    uint8_t count[2] = {0, 0};
    size_t got = 0;
    file->seek(0);
    file->read(count, 2, got);
    k.macroLength = static_cast<int16_t>(count[0] | (count[1] << 8));
    k.macroPlayed = 0;
    k.macroFile = std::move(file);
    k.macroState = MacroState::Playing;
    showIndicator(k, Indicator::Play, -1);
}

// The next played key, or -1 when playback has ended (all keys played, or
// the file holds fewer than its count says).
int nextPlayedKey(Keyboard& k) {
    if (k.macroPlayed < k.macroLength && k.macroFile) {
        uint8_t byte = 0;
        size_t got = 0;
        k.macroFile->seek(2 + k.macroPlayed);
        if (k.macroFile->read(&byte, 1, got) == 0 && got == 1) {
            ++k.macroPlayed;
            return byte;
        }
    }
    k.stopMacro();
    showIndicator(k, Indicator::Play, 0);
    return -1;
}

void recordKey(Keyboard& k, int code) {
    ++k.macroLength;
    writeInt16(*k.macroFile, 0, k.macroLength);
    writeInt16(*k.macroFile, 1 + k.macroLength, code);
    if (k.macroLength > 32000) {
        k.stopMacro();
        showIndicator(k, Indicator::Record, 0);
    }
}

}  // namespace

int readKey(Keyboard& k) {
    for (;;) {
        int code = -1;
        if (k.macroState == MacroState::Playing) code = nextPlayedKey(k);
        if (code < 0) {
            k.numText = "   ";
            k.capText = "   ";
            if (k.indicatorsOn) refreshIndicators(k);
            k.platform.present();
            // Woken only to look at the lock keys: the screen goes out again
            // only when an indicator has changed.
            while (!k.platform.waitForKey(indicatorWaitMs(k))) {
                if (k.indicatorsOn && refreshIndicators(k)) k.platform.present();
            }
            code = keyCodeOf(k.platform.readRawKey());
        }

        if (code >= 'a' && code <= 'z') {
            if (k.upperCaseKeys) code -= 32;
        } else if ((code >= keys::kF1 && code <= keys::kF10) || code == keys::kF12) {
            if (code == keys::kF12) code = keys::kF10;
            if (!fkeyEnabled(k, static_cast<FunctionKey>(code - 186))) {
                refusalBeep(k);
                continue;
            }
        } else if ((code >= keys::kShiftF1 && code <= keys::kShiftF10) || code == keys::kShiftF12) {
            if (code == keys::kShiftF12) code = keys::kShiftF10;
            if (!fkeyEnabled(k, static_cast<FunctionKey>(code - 201))) {
                refusalBeep(k);
                continue;
            }
        } else if (code == keys::kCtrlR) {
            macroRecordControl(k);
            continue;
        } else if (std::string name = macroNameOfAltKey(code); !name.empty()) {
            macroPlaybackStart(k, name);
            continue;
        } else {
            const bool accepted = (code >= 32 && code <= 221) || code == keys::kEsc || code == keys::kEnter ||
                                  code == keys::kTab || code == keys::kBackspace || code == keys::kCtrlPgUp ||
                                  code == keys::kCtrlPgDn || code == keys::kCtrlC;
            if (!accepted) {
                refusalBeep(k);
                continue;
            }
        }
        if (k.macroState == MacroState::Recording) recordKey(k, code);
        return code;
    }
}

void beep(Keyboard& k, int ticks, int hertz) {
    if (k.settings.soundOn != 0) k.platform.tone(ticks, hertz);
}

void refusalBeep(Keyboard& k) { beep(k, 1, 1500); }

void showIndicator(Keyboard& k, Indicator which, int state) {
    std::string word;
    int col = 1;
    switch (which) {
    case Indicator::Num:
        word = "NUM";
        col = 8;
        break;
    case Indicator::Caps:
        word = "CAP";
        col = 3;
        break;
    case Indicator::Record:
        word = state == -2 ? "KEY?" : "REC ";
        col = 13;
        break;
    case Indicator::Play:
        word = "PLAY";
        col = 13;
        break;
    }
    TextScreen& screen = k.platform.screen();
    uint8_t attr;
    if (state == 0) {
        word.assign(word.size(), static_cast<char>(screen.charAt(2, 1)));
        attr = screen.attrAt(2, 1);
    } else {
        const ColourPair prompt = k.settings.colours.promptColours;
        attr = static_cast<uint8_t>(16 * (prompt.bg & 7) + (prompt.fg & 15));
    }
    for (size_t i = 0; i < word.size(); ++i)
        screen.put(2, col + static_cast<int>(i), static_cast<uint8_t>(word[i]), attr);
    if (which == Indicator::Num) k.numText = word;
    if (which == Indicator::Caps) k.capText = word;
}

namespace {
// False, after the error line, when the stack is out of its depth.
bool stackDepthFits(Keyboard& k) {
    if (k.stackDepth <= 5 && k.stackDepth >= 0) return true;
    std::string number = k.stackDepth < 0 ? std::to_string(k.stackDepth) : " " + std::to_string(k.stackDepth);
    printAt(k.console, 12, 20, " ***  ERROR! - FKEY NESTING DEPTH" + number + "  ***");
    return false;
}
}  // namespace

void pushKeys(Keyboard& k) {
    if (!stackDepthFits(k)) return;
    k.stack[static_cast<size_t>(k.stackDepth)] = k.fkeys;
    ++k.stackDepth;
}

void pushKeysClearing(Keyboard& k, FunctionKey first) {
    if (!stackDepthFits(k)) return;
    pushKeys(k);
    for (size_t key = static_cast<size_t>(first); key <= 20; ++key) {
        k.fkeys.enabled[key] = false;
        k.fkeys.labels[key].clear();
    }
}

void popKeys(Keyboard& k) {
    if (k.stackDepth >= 1) --k.stackDepth;
    if (!stackDepthFits(k)) return;
    k.fkeys = k.stack[static_cast<size_t>(k.stackDepth)];
}

bool fkeyEnabled(const Keyboard& k, FunctionKey key) {
    const int index = static_cast<int>(key);
    return index >= 1 && index <= 20 && k.fkeys.enabled[static_cast<size_t>(index)];
}

void setFkey(Keyboard& k, FunctionKey key, bool enabled, std::string label) {
    const int index = static_cast<int>(key);
    if (index < 1 || index > 20) return;
    k.fkeys.enabled[static_cast<size_t>(index)] = enabled;
    k.fkeys.labels[static_cast<size_t>(index)] = std::move(label);
}

void enableFkey(Keyboard& k, FunctionKey key, bool enabled) {
    const int index = static_cast<int>(key);
    if (index < 1 || index > 20) return;
    k.fkeys.enabled[static_cast<size_t>(index)] = enabled;
}

void Keyboard::stopMacro() {
    if (macroFile) macroFile->close();
    macroFile.reset();
    macroState = MacroState::Idle;
}

}  // namespace qlp
