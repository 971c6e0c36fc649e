// The PRINT TAX TABLES options screen: a form read from the built-in data
// (which tables, where to), its destination group completed from the
// company's printers, the keys of the screen, and the checked selections it
// hands to the report.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/settings.h"
#include "core/company_state.h"
#include "report/output_destinations.h"
#include "report/tax_table_report.h"
#include "widgets/field_editor.h"

namespace qlp {

struct Ui;

// The choice mark shown inside the brackets of a group's selected choice.
constexpr char kChoiceMark = '\xFE';

struct FormField {
    char kind = 'C';  // 'C' choice, 'S' text
    std::string label;
    int row = 0;
    int col = 0;  // the input position
    FieldType type = FieldType::Text;
    int width = 1;
    int maxLength = 1;
    std::string mask;
    std::string value;
};

struct FormGroup {
    int number = 0;
    int row = 0;
    int col = 0;
    std::string title;
    int choiceCount = 0;
    std::vector<FormField> fields;  // the choices, then the text fields; field k is fields[k - 1]
    int selected = 1;               // the selected choice
    std::string initials;           // first character of each choice label

    bool isTableGroup() const { return title == "SELECT ITEMS"; }
    bool isDestinationGroup() const { return title == "REPORT TO"; }
};

struct OptionsForm {
    std::string title;
    std::vector<FormGroup> groups;
    std::vector<std::string> keywords;  // of the range rows: 1 "All tables", 2 "Table"
    // The printers the destination group offers (1 or 2), in choice order:
    // their settings and their numbers (1 or 2) in the company's settings.
    int printerCount = 1;
    std::array<PrinterSetup, 3> printers{};
    std::array<int, 3> printerNumbers{0, 1, 2};
    // After a refused selection the screen is edited again as it stands.
    bool repaintOnEntry = true;
};

// One From/To pair of the table group.
struct RangeRow {
    std::string from;
    std::string to;
    FieldType type = FieldType::Hidden;
    int keyword = 0;
};

// What the user chose, as the report and the print command take it.
struct PrintSelections {
    std::string fromCode;         // empty: all tables
    std::string toCode = "ZZZZ";  // "ZZZZ" unless the user typed one
    std::vector<RangeRow> ranges;
    int destination = 1;        // 0 the screen, 1 printer 1 or a file, 2 printer 2
    bool toFile = false;        // the "File:" choice
    std::string deviceName;     // "LPT1:" .. "COM4:", "LP43:", REPORT.OUT or the user's file
    ReportOutputChoice output;  // also left in Program::reportOutput

    bool allTables() const { return fromCode.empty(); }
};

// The printers the destination group offers, in choice order 1..count: the
// configured ones (port not -1), with their numbers in the company's
// settings. A company without any printer gets printer 1 "Printer LPT1" on
// LPT1: with the default settings, so that it can still print.
int configuredPrinters(const Settings& settings, std::array<PrinterSetup, 3>& printers, std::array<int, 3>& numbers);

// Reads the form from its section of the built-in data. Unless flag is 99 the
// destination group is built from the field list for the number of printers.
OptionsForm readOptionsForm(Ui& p, int flag);

// The function keys of the screen (F1 Help, F2 Edit, F6 Tble, F9 Date, F10
// Go), drawn on the key line.
void setOptionsKeys(Ui& p);
// Clears the screen and draws the form: title line, keys, prompt, the form's
// title on row 2, the frame, the group titles and the fields' labels.
void drawOptionsScreen(Ui& p, const OptionsForm& form);

// The interactive screen; returns the key that left it, Esc or F10.
int runOptionsScreen(Ui& p, OptionsForm& form);

// The file-name rule of the destination group's "Filename" field: a name
// without "." gets ".PRN"; otherwise the four characters from the first "."
// must be ".PRN" or ".TXT", else the notice and false. Other fields pass.
bool outputFileName(Ui& p, const FormGroup& group, const FormField& field, std::string& name);

// The selections of the form; also sets p.reportOutput.
PrintSelections collectSelections(Ui& p, const OptionsForm& form);

// Checks the selections, asking before an existing file is overwritten;
// true when the report may start. Refusals have been shown.
bool validateSelections(Ui& p, const PrintSelections& selections);

// The options screen until the user starts printing with valid selections
// (true) or leaves with Esc (false). The screen must have been drawn.
bool choosePrintOptions(Ui& p, OptionsForm& form, PrintSelections& selections);

}  // namespace qlp
