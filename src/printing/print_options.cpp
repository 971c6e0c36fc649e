#include "printing/print_options.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "base/text_helpers.h"
#include "files/common_control_file.h"
#include "files/shared_file.h"
#include "input/key_codes.h"
#include "input/keyboard_layer.h"
#include "platform/dos_error.h"
#include "printing/report_output.h"
#include "screen/console.h"
#include "screen/screen_helpers.h"
#include "screen/window_stack.h"
#include "taxdata/catalogue.h"
#include "widgets/field_editor.h"
#include "widgets/file_notices.h"
#include "widgets/help.h"
#include "widgets/message_box.h"
#include "widgets/tax_table_list.h"
#include "widgets/ui.h"
#include "widgets/working_date_window.h"

namespace qlp {

namespace {

constexpr std::string_view kOptionsPrompt = "Use arrow keys to select options.  F10 = Start printing.";
constexpr int kMaxGroups = 6;
constexpr int kDefaultChoiceColumn = 23;

FormField readField(DataCursor& in) {
    FormField field;
    const std::string kind = in.readText();
    field.kind = kind == "S" ? 'S' : 'C';
    field.label = in.readText();
    field.row = in.readNumber();
    field.col = in.readNumber();
    field.type = static_cast<FieldType>(in.readNumber());
    field.width = in.readNumber();
    field.maxLength = in.readNumber();
    field.mask = in.readText();
    field.value = in.readText();
    in.readNumber();  // spare
    return field;
}

// The destination group's fields from the field list for the printers: the
// list holds the text field first and the choices from the last to the
// first, so the fields taken are read backwards.
void buildDestinationGroup(Ui& p, OptionsForm& form, FormGroup& group) {
    const int printers = form.printerCount;
    std::optional<DataCursor> list =
        sectionCursor(p, printers == 1 ? kDestinationsOnePrinterLabel : kDestinationsTwoPrintersLabel);
    std::vector<FormField> fields;
    fields.reserve(static_cast<size_t>(printers) + 3);
    for (int k = 0; list && k < printers + 3; ++k) fields.push_back(readField(*list));
    std::reverse(fields.begin(), fields.end());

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
void showTextValue(Ui& p, const FormField& field, std::string_view value) {
    locate(p.console, field.row, field.col);
    showField(p, {.type = field.type, .width = field.width, .mask = field.mask}, value, 1.0, 1);
}

void paintMarks(Ui& p, const FormGroup& group) {
    applyCurrentColours(p.console);
    for (int k = 1; k <= group.choiceCount && k <= fieldCount(group); ++k) {
        const FormField& choice = group.fields[static_cast<size_t>(k - 1)];
        printAt(p.console, choice.row, choice.col, std::string(1, k == group.selected ? kChoiceMark : ' '));
    }
}

void paintFields(Ui& p, const OptionsForm& form) {
    for (const FormGroup& group : form.groups) {
        paintMarks(p, group);
        for (size_t k = static_cast<size_t>(group.choiceCount); k < group.fields.size(); ++k)
            showTextValue(p, group.fields[k], group.fields[k].value);
    }
}

std::string numberText(int n) { return n < 0 ? std::to_string(n) : " " + std::to_string(n); }

void showFieldHelp(Ui& p, const OptionsForm& form, int g, int f) {
    const FormGroup& group = form.groups[static_cast<size_t>(g - 1)];
    if (g < static_cast<int>(form.groups.size()))
        showHelp(p, "TAX", "PRINT" + numberText(group.number) + numberText(f));
    else
        showHelp(p, "QLP5", "PRINT" + numberText(1) + numberText(1) + numberText(f + (form.printerCount == 1 ? 1 : 0)));
}

void changeWorkingDate(Ui& p) {
    setWorkingDate(p, "PTTS", writeWorkingDate);
    showTitleLine(p);
}

bool leavesChoice(int key) {
    switch (key) {
    case keys::kEnter:
    case keys::kUp:
    case keys::kDown:
    case keys::kLeft:
    case keys::kRight:
    case keys::kTab:
    case keys::kShiftTab:
    case keys::kHome:
    case keys::kEnd:
    case keys::kPgUp:
    case keys::kPgDn:
    case keys::kF1:
    case keys::kF5:
    case keys::kF9:
    case keys::kF10:
    case keys::kShiftF10:
    case keys::kEsc:
    case keys::kSpace:
    case keys::kBackspace: return true;
    default: return false;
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
int waitOnChoice(Ui& p, FormGroup& group, int& f) {
    const ColourPair normal = p.console.currentColours;
    for (;;) {
        FormField& choice = fieldAt(group, f);
        colour(p.console, normal.bg, normal.fg);
        printAt(p.console, choice.row, choice.col, std::string(1, f == group.selected ? kChoiceMark : ' '));
        locate(p.console, choice.row, choice.col);
        showCursor(p.console, true);
        const int key = readKey(p.keyboard);
        applyCurrentColours(p.console);
        printAt(p.console, choice.row, choice.col, std::string(1, f == group.selected ? kChoiceMark : ' '));
        showCursor(p.console, false);
        if (leavesChoice(key)) return key;
        if (const int k = choiceByInitial(group, f, key)) {
            f = k;
            group.selected = k;
            paintMarks(p, group);
        } else {
            refusalBeep(p.keyboard);
        }
    }
}

void updateTableListKey(Ui& p, bool wanted) {
    if (fkeyEnabled(p.keyboard, FunctionKey::F6) == wanted) return;
    setFkey(p.keyboard, FunctionKey::F6, wanted, "Tble");
    drawFunctionKeyLine(p.keyboard);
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

OptionsForm readOptionsForm(Ui& p, int flag) {
    OptionsForm form;
    form.printerCount = configuredPrinters(p.settings, form.printers, form.printerNumbers);
    std::optional<DataCursor> found = sectionCursor(p, kOptionsFormTitle);
    if (!found) return form;
    DataCursor& in = *found;
    form.title = in.readText();
    const int groupCount = std::clamp(in.readNumber(), 0, kMaxGroups);
    for (int g = 1; g <= groupCount; ++g) {
        FormGroup group;
        group.number = in.readNumber();
        group.row = in.readNumber();
        group.col = in.readNumber();
        group.title = in.readText();
        group.choiceCount = in.readNumber();
        const int fields = in.readNumber();
        for (int k = 0; k < fields; ++k) group.fields.push_back(readField(in));
        if (flag != 99 && group.isDestinationGroup() && group.fields.empty()) buildDestinationGroup(p, form, group);
        group.choiceCount = std::clamp(group.choiceCount, 0, fieldCount(group));
        for (int k = 0; k < group.choiceCount; ++k)
            group.initials += group.fields[static_cast<size_t>(k)].label.substr(0, 1);
        form.groups.push_back(std::move(group));
    }
    if (std::optional<DataCursor> keywords = sectionCursor(p, kKeywordsLabel)) {
        const int count = keywords->readNumber();
        for (int k = 0; k < count; ++k) form.keywords.push_back(keywords->readText());
    }
    return form;
}

void setOptionsKeys(Ui& p) {
    setFkey(p.keyboard, FunctionKey::F1, true, "Help");
    setFkey(p.keyboard, FunctionKey::F2, true, "Edit");
    setFkey(p.keyboard, FunctionKey::F6, true, "Tble");
    setFkey(p.keyboard, FunctionKey::F9, true, "Date");
    setFkey(p.keyboard, FunctionKey::F10, true, "Go");
    drawFunctionKeyLine(p.keyboard);
}

void drawOptionsScreen(Ui& p, const OptionsForm& form) {
    applyCurrentColours(p.console);
    clearScreen(p.console);
    showTitleLine(p);
    setOptionsKeys(p);
    showPrompt(p.console, kOptionsPrompt);
    showStatusText(p.console, form.title);
    colour(p.console, p.settings.colours.frameColours);
    drawBox(p.console, 1, 80, 3, 22);
    for (const FormGroup& group : form.groups) {
        printAt(p.console, group.row, group.col, group.title);
        for (int k = 1; k <= fieldCount(group); ++k) {
            const FormField& field = group.fields[static_cast<size_t>(k - 1)];
            if (k <= group.choiceCount)
                printAt(p.console, field.row, field.col - 1,
                        "[" + std::string(static_cast<size_t>(std::max(field.width, 1)), ' ') + "]" + field.label);
            else
                printAt(p.console, field.row, std::max(1, field.col - 1 - static_cast<int>(field.label.size())),
                        field.label);
        }
    }
    applyCurrentColours(p.console);
}

bool outputFileName(Ui& p, const FormGroup& group, const FormField& field, std::string& name) {
    if (!group.isDestinationGroup() || field.label.find("Filename") == std::string::npos) return true;
    const size_t dot = name.find('.');
    if (dot == std::string::npos) {
        name += ".PRN";
        return true;
    }
    const std::string extension = name.substr(dot, 4);
    if (extension == ".PRN" || extension == ".TXT") return true;
    refusalBeep(p.keyboard);
    messageBox(p, "Output filename extension must be '.PRN' .", "", kNoticeMode);
    return false;
}

namespace {

// One run of the options screen: the group and field the cursor is on and
// the edit buffer of the current text field.
class OptionsScreen {
public:
    OptionsScreen(Ui& p, OptionsForm& form) : p_(p), form_(form), groupCount_(static_cast<int>(form.groups.size())) {}
    int run();

private:
    int editText(const FormGroup& group, FormField& field);
    int onChoice(FormGroup& group);
    void enterGroup(int to);
    void moveWithin(FormGroup& group, int to);
    void navigate(FormGroup& group, bool text, int key);

    Ui& p_;
    OptionsForm& form_;
    int groupCount_;
    int g_ = 1;
    int f_ = 1;
    std::string buffer_;
    bool buffered_ = false;
};

void OptionsScreen::enterGroup(int to) {
    g_ = (to - 1 + groupCount_) % groupCount_ + 1;
    f_ = groupAt(form_, g_).selected;
    for (const FormGroup& group : form_.groups) paintMarks(p_, group);
}

void OptionsScreen::moveWithin(FormGroup& group, int to) {
    f_ = to;
    if (f_ <= group.choiceCount && group.selected != f_) {
        group.selected = f_;
        paintMarks(p_, group);
    }
}

// The key a text field was left with, or 0 when the cursor stays on it.
// Esc, F1 and F9 keep the buffer as typed; every other way out stores it, so
// that a range is never lost by jumping to another group.
int OptionsScreen::editText(const FormGroup& group, FormField& field) {
    if (!buffered_) buffer_ = field.value;
    buffered_ = true;
    const FieldResult edit = editField(p_,
                                       {.row = field.row,
                                        .col = field.col,
                                        .type = field.type,
                                        .width = field.width,
                                        .maxLength = field.maxLength,
                                        .mask = field.mask},
                                       buffer_);
    buffer_ = trimBlanks(edit.text);
    const int key = edit.exitKey;
    if (key == keys::kEsc || key == keys::kF1 || key == keys::kF9) return key;
    if (key == keys::kF6) {
        const TablePick pick = pickTaxTable(p_);
        if (!pick.code.empty()) buffer_ = pick.code;
        showPrompt(p_.console, kOptionsPrompt);
        return 0;
    }
    std::string value = buffer_;
    if (!value.empty() && !outputFileName(p_, group, field, value)) return 0;
    field.value = value;
    buffered_ = false;
    applyCurrentColours(p_.console);
    showTextValue(p_, field, field.value);
    return key;
}

int OptionsScreen::onChoice(FormGroup& group) {
    if (group.selected != f_) {
        group.selected = f_;
        paintMarks(p_, group);
    }
    return waitOnChoice(p_, group, f_);
}

void OptionsScreen::navigate(FormGroup& group, bool text, int key) {
    const int count = fieldCount(group);
    const bool hasText = count > group.choiceCount;
    switch (key) {
    case keys::kEnter:
        if ((!text && f_ == group.choiceCount && hasText) || (text && f_ < count))
            moveWithin(group, f_ + 1);
        else
            enterGroup(g_ + 1);
        break;
    case keys::kDown:
        if (text && f_ + 2 <= count)
            moveWithin(group, f_ + 2);
        else
            enterGroup(g_ + 1);
        break;
    case keys::kUp:
        if (text)
            moveWithin(group, std::max({f_ - 2, group.choiceCount, 1}));
        else
            enterGroup(g_ - 1);
        break;
    case keys::kRight:
    case keys::kTab:
    case keys::kSpace: moveWithin(group, f_ < count ? f_ + 1 : 1); break;
    case keys::kLeft:
    case keys::kShiftTab:
    case keys::kBackspace: moveWithin(group, f_ > 1 ? f_ - 1 : count); break;
    case keys::kHome:
    case keys::kPgUp: enterGroup(1); break;
    case keys::kEnd:
    case keys::kPgDn: enterGroup(groupCount_); break;
    default: refusalBeep(p_.keyboard); break;
    }
}

int OptionsScreen::run() {
    const bool anyField = std::any_of(form_.groups.begin(), form_.groups.end(),
                                      [](const FormGroup& group) { return !group.fields.empty(); });
    if (!anyField) return keys::kEsc;
    if (form_.repaintOnEntry) {
        paintFields(p_, form_);
    } else {
        f_ = groupAt(form_, 1).selected;
    }
    for (;;) {
        FormGroup& group = groupAt(form_, g_);
        if (fieldCount(group) == 0) {
            enterGroup(g_ + 1);
            continue;
        }
        f_ = std::clamp(f_, 1, fieldCount(group));
        FormField& field = fieldAt(group, f_);
        const bool text = field.kind == 'S';
        updateTableListKey(p_, text && g_ == 1);

        const int key = text ? editText(group, field) : onChoice(group);
        if (key == 0) continue;
        if (key == keys::kEsc || key == keys::kF10) return key;
        if (key == keys::kF1) {
            showFieldHelp(p_, form_, g_, f_);
        } else if (key == keys::kF9) {
            changeWorkingDate(p_);
        } else {
            navigate(group, text, key);
        }
    }
}

}  // namespace

int runOptionsScreen(Ui& p, OptionsForm& form) {
    OptionsScreen screen(p, form);
    return screen.run();
}

}  // namespace qlp
