#include "report/print_options.h"

#include <algorithm>
#include <memory>
#include <string>

#include "base/text_helpers.h"
#include "core/program.h"
#include "files/common_control_file.h"
#include "files/shared_file.h"
#include "input/key_codes.h"
#include "input/keyboard_layer.h"
#include "platform/dos_error.h"
#include "screen/console.h"
#include "screen/screen_helpers.h"
#include "screen/window_stack.h"
#include "taxdata/catalogue.h"
#include "widgets/field_editor.h"
#include "widgets/help.h"
#include "widgets/message_box.h"
#include "widgets/tax_table_list.h"
#include "widgets/working_date_window.h"

namespace qlp {

namespace {

constexpr std::string_view kOptionsPrompt = "Use arrow keys to select options.  F10 = Start printing.";
constexpr int kMaxGroups = 6;
constexpr int kDefaultChoiceColumn = 23;

FormField readField(Program& p) {
    FormField field;
    const std::string kind = readBuiltInText(p);
    field.kind = kind == "S" ? 'S' : 'C';
    field.label = readBuiltInText(p);
    field.row = readBuiltInNumber(p);
    field.col = readBuiltInNumber(p);
    field.type = readBuiltInNumber(p);
    field.width = readBuiltInNumber(p);
    field.maxLength = readBuiltInNumber(p);
    field.mask = readBuiltInText(p);
    field.value = readBuiltInText(p);
    readBuiltInNumber(p);  // spare
    return field;
}

// The destination group's fields from the field list for the printers: the
// list holds the text field first and the choices from the last to the
// first, so the fields taken are read backwards.
void buildDestinationGroup(Program& p, OptionsForm& form, FormGroup& group) {
    const size_t resume = p.catalogue.readPosition;
    const int printers = form.printerCount;
    positionOnSection(p, printers == 1 ? kDestinationsOnePrinterLabel : kDestinationsTwoPrintersLabel);
    std::vector<FormField> fields;
    fields.reserve(static_cast<size_t>(printers) + 3);
    for (int k = 0; k < printers + 3; ++k) fields.push_back(readField(p));
    std::reverse(fields.begin(), fields.end());
    p.catalogue.readPosition = resume;

    const int first = form.groups.empty() || form.groups[0].fields.empty() ? 0 : form.groups[0].fields[0].col;
    const int c = first == 0 ? kDefaultChoiceColumn : first;
    const std::string name1 = trimBlanks(form.printers[1].name);
    const int n = static_cast<int>(name1.size());
    int w = 4 + n;
    if (printers != 1) w = std::min(w, (78 - c) / 2);
    const int choiceCols[3] = {c, printers == 1 ? c + w : c + w + 1, printers == 1 ? c + 2 * w : c};

    group.choiceCount = printers + 2;
    for (size_t k = 0; k < fields.size(); ++k) {
        FormField& field = fields[k];
        field.row += group.row;
        if (k < 3) field.col = choiceCols[k];
    }
    FormField& fileChoice = fields[static_cast<size_t>(printers) + 1];
    FormField& fileName = fields[static_cast<size_t>(printers) + 2];
    fileChoice.col = printers == 1 ? c : c + 15;
    fileName.col = printers == 1 ? c + 22 : c + 35;
    fields[0].label = padOrCut(name1, static_cast<size_t>(std::max(w - 3, 0)));
    if (printers == 2) fields[1].label = trimBlanks(form.printers[2].name);
    group.fields = std::move(fields);
}

FormGroup& groupAt(OptionsForm& form, int g) { return form.groups[static_cast<size_t>(g - 1)]; }
FormField& fieldAt(FormGroup& group, int f) { return group.fields[static_cast<size_t>(f - 1)]; }
int fieldCount(const FormGroup& group) { return static_cast<int>(group.fields.size()); }

// A text field's value in its format, in the colours in force.
void showTextValue(Program& p, const FormField& field, std::string_view value) {
    locate(p, field.row, field.col);
    showField(p, value, field.width, field.type, field.mask, 1.0, 1);
}

void paintMarks(Program& p, const FormGroup& group) {
    applyCurrentColours(p);
    for (int k = 1; k <= group.choiceCount && k <= fieldCount(group); ++k) {
        const FormField& choice = group.fields[static_cast<size_t>(k - 1)];
        printAt(p, choice.row, choice.col, std::string(1, k == group.selected ? kChoiceMark : ' '));
    }
}

void paintFields(Program& p, const OptionsForm& form) {
    for (const FormGroup& group : form.groups) {
        paintMarks(p, group);
        for (size_t k = static_cast<size_t>(group.choiceCount); k < group.fields.size(); ++k)
            showTextValue(p, group.fields[k], group.fields[k].value);
    }
}

std::string numberText(int n) { return n < 0 ? std::to_string(n) : " " + std::to_string(n); }

void showFieldHelp(Program& p, const OptionsForm& form, int g, int f) {
    const FormGroup& group = form.groups[static_cast<size_t>(g - 1)];
    if (g < static_cast<int>(form.groups.size()))
        showHelp(p, "TAX", "PRINT" + numberText(group.number) + numberText(f));
    else
        showHelp(p, "QLP5", "PRINT" + numberText(1) + numberText(1) + numberText(f + (form.printerCount == 1 ? 1 : 0)));
}

void changeWorkingDate(Program& p) {
    setWorkingDate(p, "PTTS", writeWorkingDate);
    showTitleLine(p);
}

bool leavesChoice(int key) {
    switch (key) {
    case keys::kEnter: case keys::kUp: case keys::kDown: case keys::kLeft: case keys::kRight:
    case keys::kTab: case keys::kShiftTab: case keys::kHome: case keys::kEnd: case keys::kPgUp: case keys::kPgDn:
    case keys::kF1: case keys::kF5: case keys::kF9: case keys::kF10: case keys::kShiftF10:
    case keys::kEsc: case keys::kSpace: case keys::kBackspace:
        return true;
    default:
        return false;
    }
}

// The next choice after the current one (wrapping round to it) whose label
// starts with the key, or 0.
int choiceByInitial(const FormGroup& group, int current, int key) {
    if (key <= keys::kSpace || key > 126) return 0;
    const char wanted = upperCase(std::string(1, static_cast<char>(key)))[0];
    const std::string initials = upperCase(group.initials);
    const int count = static_cast<int>(initials.size());
    for (int step = 1; step <= count; ++step) {
        const int k = (current - 1 + step) % count + 1;
        if (initials[static_cast<size_t>(k - 1)] == wanted) return k;
    }
    return 0;
}

// Waits on a choice shown reversed; a letter moves the cursor and the mark
// to the next choice with that initial. Returns the key that leaves.
int waitOnChoice(Program& p, FormGroup& group, int& f) {
    const ColourPair normal = p.currentColours;
    for (;;) {
        FormField& choice = fieldAt(group, f);
        colour(p, normal.bg, normal.fg);
        printAt(p, choice.row, choice.col, std::string(1, f == group.selected ? kChoiceMark : ' '));
        locate(p, choice.row, choice.col);
        showCursor(p, true);
        const int key = readKey(p);
        applyCurrentColours(p);
        printAt(p, choice.row, choice.col, std::string(1, f == group.selected ? kChoiceMark : ' '));
        showCursor(p, false);
        if (leavesChoice(key)) return key;
        if (const int k = choiceByInitial(group, f, key)) {
            f = k;
            group.selected = k;
            paintMarks(p, group);
        } else {
            beep(p, 1, 1500);
        }
    }
}

void updateTableListKey(Program& p, bool wanted) {
    if (fkeyEnabled(p, 6) == wanted) return;
    setFkey(p, 6, wanted, "Tble");
    drawFunctionKeyLine(p);
}

}  // namespace

int configuredPrinters(const Settings& settings, std::array<PrinterSetup, 3>& printers, std::array<int, 3>& numbers) {
    int count = 0;
    for (int n = 1; n <= 2; ++n) {
        if (settings.printers[static_cast<size_t>(n)].portCode == -1) continue;
        ++count;
        printers[static_cast<size_t>(count)] = settings.printers[static_cast<size_t>(n)];
        numbers[static_cast<size_t>(count)] = n;
    }
    if (count > 0) return count;
    printers[1] = printerSetup(settings, 1);
    numbers[1] = 1;
    return 1;
}

OptionsForm readOptionsForm(Program& p, int flag) {
    OptionsForm form;
    form.printerCount = configuredPrinters(p.settings, form.printers, form.printerNumbers);
    form.title = readBuiltInText(p);
    const int groupCount = std::clamp(readBuiltInNumber(p), 0, kMaxGroups);
    for (int g = 1; g <= groupCount; ++g) {
        FormGroup group;
        group.number = readBuiltInNumber(p);
        group.row = readBuiltInNumber(p);
        group.col = readBuiltInNumber(p);
        group.title = readBuiltInText(p);
        group.choiceCount = readBuiltInNumber(p);
        const int fields = readBuiltInNumber(p);
        for (int k = 0; k < fields; ++k) group.fields.push_back(readField(p));
        if (flag != 99 && group.isDestinationGroup() && group.fields.empty()) buildDestinationGroup(p, form, group);
        group.choiceCount = std::clamp(group.choiceCount, 0, fieldCount(group));
        for (int k = 0; k < group.choiceCount; ++k) group.initials += group.fields[static_cast<size_t>(k)].label.substr(0, 1);
        form.groups.push_back(std::move(group));
    }
    const size_t resume = p.catalogue.readPosition;
    if (positionOnSection(p, kKeywordsLabel)) {
        const int count = readBuiltInNumber(p);
        for (int k = 0; k < count; ++k) form.keywords.push_back(readBuiltInText(p));
    }
    p.catalogue.readPosition = resume;
    return form;
}

void setOptionsKeys(Program& p) {
    setFkey(p, 1, true, "Help");
    setFkey(p, 2, true, "Edit");
    setFkey(p, 6, true, "Tble");
    setFkey(p, 9, true, "Date");
    setFkey(p, 10, true, "Go");
    drawFunctionKeyLine(p);
}

void drawOptionsScreen(Program& p, const OptionsForm& form) {
    applyCurrentColours(p);
    clearScreen(p);
    showTitleLine(p);
    setOptionsKeys(p);
    showPrompt(p, kOptionsPrompt);
    showStatusText(p, form.title);
    colour(p, p.settings.colours.frameColours);
    drawBox(p, 1, 80, 3, 22);
    for (const FormGroup& group : form.groups) {
        printAt(p, group.row, group.col, group.title);
        for (int k = 1; k <= fieldCount(group); ++k) {
            const FormField& field = group.fields[static_cast<size_t>(k - 1)];
            if (k <= group.choiceCount)
                printAt(p, field.row, field.col - 1, "[" + std::string(static_cast<size_t>(std::max(field.width, 1)), ' ') + "]" + field.label);
            else
                printAt(p, field.row, std::max(1, field.col - 1 - static_cast<int>(field.label.size())), field.label);
        }
    }
    applyCurrentColours(p);
}

bool outputFileName(Program& p, const FormGroup& group, const FormField& field, std::string& name) {
    if (!group.isDestinationGroup() || field.label.find("Filename") == std::string::npos) return true;
    const size_t dot = name.find('.');
    if (dot == std::string::npos) {
        name += ".PRN";
        return true;
    }
    const std::string extension = name.substr(dot, 4);
    if (extension == ".PRN" || extension == ".TXT") return true;
    beep(p, 1, 1500);
    messageBox(p, "Output filename extension must be '.PRN' .", "", kNoticeMode);
    return false;
}

int runOptionsScreen(Program& p, OptionsForm& form) {
    const bool anyField = std::any_of(form.groups.begin(), form.groups.end(), [](const FormGroup& group) { return !group.fields.empty(); });
    if (!anyField) return p.lastExitKey = keys::kEsc;
    const int groupCount = static_cast<int>(form.groups.size());
    int g = 1;
    int f = 1;
    if (form.repaintOnEntry) {
        paintFields(p, form);
    } else {
        f = groupAt(form, 1).selected;
    }
    std::string buffer;  // the edit buffer of the current text field
    bool buffered = false;

    auto enterGroup = [&](int to) {
        g = (to - 1 + groupCount) % groupCount + 1;
        f = groupAt(form, g).selected;
        for (const FormGroup& group : form.groups) paintMarks(p, group);
    };

    for (;;) {
        FormGroup& group = groupAt(form, g);
        if (fieldCount(group) == 0) {
            enterGroup(g + 1);
            continue;
        }
        f = std::clamp(f, 1, fieldCount(group));
        FormField& field = fieldAt(group, f);
        const bool text = field.kind == 'S';
        updateTableListKey(p, text && g == 1);

        int key = 0;
        if (text) {
            if (!buffered) buffer = field.value;
            buffered = true;
            int width = field.width;
            int maxLength = field.maxLength;
            editField(p, field.row, field.col, field.type, width, maxLength, field.mask, buffer);
            key = p.lastExitKey;
            buffer = trimBlanks(p.fieldResult);
            if (key == keys::kEsc) return p.lastExitKey = keys::kEsc;
            if (key == keys::kF1) {
                showFieldHelp(p, form, g, f);
                continue;
            }
            if (key == keys::kF6) {
                pickTaxTable(p);
                if (!p.fieldResult.empty()) buffer = p.fieldResult;
                showPrompt(p, kOptionsPrompt);
                continue;
            }
            if (key == keys::kF9) {
                changeWorkingDate(p);
                continue;
            }
            // Every other way out keeps what was typed, so that a range is
            // never lost by jumping to another group.
            std::string value = buffer;
            if (!value.empty() && !outputFileName(p, group, field, value)) continue;
            field.value = value;
            buffered = false;
            applyCurrentColours(p);
            showTextValue(p, field, field.value);
        } else {
            if (group.selected != f) {
                group.selected = f;
                paintMarks(p, group);
            }
            key = waitOnChoice(p, group, f);
            if (key == keys::kEsc) return p.lastExitKey = keys::kEsc;
            if (key == keys::kF1) {
                showFieldHelp(p, form, g, f);
                continue;
            }
            if (key == keys::kF9) {
                changeWorkingDate(p);
                continue;
            }
        }

        const int count = fieldCount(group);
        const bool hasText = count > group.choiceCount;
        auto moveWithin = [&](int to) {
            f = to;
            if (f <= group.choiceCount && group.selected != f) {
                group.selected = f;
                paintMarks(p, group);
            }
        };
        switch (key) {
        case keys::kF10:
            p.lastExitKey = keys::kF10;
            return keys::kF10;
        case keys::kEnter:
            if ((!text && f == group.choiceCount && hasText) || (text && f < count))
                moveWithin(f + 1);
            else
                enterGroup(g + 1);
            break;
        case keys::kDown:
            if (text && f + 2 <= count)
                moveWithin(f + 2);
            else
                enterGroup(g + 1);
            break;
        case keys::kUp:
            if (text)
                moveWithin(std::max({f - 2, group.choiceCount, 1}));
            else
                enterGroup(g - 1);
            break;
        case keys::kRight:
        case keys::kTab:
        case keys::kSpace:
            moveWithin(f < count ? f + 1 : 1);
            break;
        case keys::kLeft:
        case keys::kShiftTab:
        case keys::kBackspace:
            moveWithin(f > 1 ? f - 1 : count);
            break;
        case keys::kHome:
        case keys::kPgUp:
            enterGroup(1);
            break;
        case keys::kEnd:
        case keys::kPgDn:
            enterGroup(groupCount);
            break;
        default:
            beep(p, 1, 1500);
            break;
        }
    }
}

PrintSelections collectSelections(Program& p, const OptionsForm& form) {
    PrintSelections s;
    for (const FormGroup& group : form.groups) {
        const bool lastChoice = group.selected == group.choiceCount;
        if (!lastChoice) {
            if (group.isTableGroup()) s.ranges.clear();
            if (group.isDestinationGroup()) {
                const size_t choice = static_cast<size_t>(group.selected);
                const bool printer = group.selected >= 1 && group.selected <= form.printerCount;
                s.destination = printer ? form.printerNumbers[choice] : 0;
                s.deviceName = printer ? printerDeviceName(form.printers[choice].portCode) : std::string(kScreenReportFile);
            }
            continue;
        }
        if (group.isTableGroup()) {
            for (size_t k = static_cast<size_t>(group.choiceCount); k < group.fields.size(); ++k) {
                const FormField& field = group.fields[k];
                const std::string label = upperCase(trimBlanks(field.label));
                if (label.size() >= 4 && label.compare(label.size() - 4, 4, "FROM") == 0) {
                    RangeRow row;
                    row.from = field.value;
                    row.type = field.type;
                    for (size_t w = 0; w < form.keywords.size(); ++w)
                        if (field.label.find(form.keywords[w]) != std::string::npos) row.keyword = static_cast<int>(w) + 1;
                    s.ranges.push_back(row);
                    s.fromCode = trimBlanks(field.value);
                } else {
                    if (!s.ranges.empty()) s.ranges.back().to = field.value;
                    // An empty To leaves the range open to the last table.
                    if (!trimBlanks(field.value).empty()) s.toCode = trimBlanks(field.value);
                }
            }
        }
        if (group.isDestinationGroup()) {
            const size_t after = static_cast<size_t>(group.selected);
            s.deviceName = after < group.fields.size() ? trimBlanks(group.fields[after].value) : std::string();
            s.destination = 1;
            s.toFile = true;
        }
    }
    s.output = ReportOutputChoice{s.destination == 0 ? 0 : 1, s.destination == 2 ? 2 : 1};
    p.reportOutput = s.output;
    return s;
}

bool validateSelections(Program& p, const PrintSelections& s) {
    for (const RangeRow& row : s.ranges) {
        if (row.type == 1 && row.keyword == 2 && row.from > row.to) {
            messageBox(p, "'TO' table name must be greater than 'FROM' table name.", "", kNoticeMode);
            return false;
        }
    }
    const std::string& name = s.deviceName;
    if (name.empty()) {
        messageBox(p, "Output filename not specified.", "Press ESC to return to selection screen.", kNoticeMode);
        return false;
    }
    if (name.size() >= 5 && name[4] == ':') return true;

    std::unique_ptr<DosFile> probe;
    int status = p.files().open(name, DosOpenMode::Input, probe);
    if (probe) probe->close();
    // The report makes the file but not its folder (or drive).
    const size_t folderEnd = name.find_last_of("\\/:");
    const std::string folder = folderEnd == std::string::npos ? std::string() : name.substr(0, folderEnd + 1);
    if (status == dos::kFileNotFound && !folder.empty() && p.files().entryKind(folder) != DosEntryKind::Directory)
        status = dos::kPathNotFound;
    if (status == dos::kFileNotFound) return true;
    const bool exists = status == 0;
    // The reason is shown with the correction prompt, so that the user knows
    // what to correct.
    const std::string line1 = exists                           ? "File " + name + " already exists."
                              : status == dos::kPathNotFound ? "*ERROR* Path Not Found - " + name
                                                             : sharedFileErrorText(status, name);
    const std::string line2 = exists ? "Press ENTER to overwrite the file." : "Press ENTER to correct filename.";
    do {
        messageBox(p, line1, line2, kQuestionMode);
    } while (p.lastExitKey != keys::kEnter && p.lastExitKey != keys::kEsc);
    return exists && p.lastExitKey == keys::kEnter;
}

bool choosePrintOptions(Program& p, OptionsForm& form, PrintSelections& selections) {
    for (;;) {
        if (runOptionsScreen(p, form) == keys::kEsc) return false;
        selections = collectSelections(p, form);
        if (validateSelections(p, selections)) return true;
        form.repaintOnEntry = false;
    }
}

bool tableInRange(std::string_view code, std::string_view fromCode, std::string_view toCode) {
    constexpr size_t kCodeLength = 4;
    const std::string_view from = fromCode.substr(0, std::min(fromCode.size(), kCodeLength));
    const std::string_view to = toCode.substr(0, std::min(toCode.size(), kCodeLength));
    return !(code < from) && !(code > to);
}

}  // namespace qlp
