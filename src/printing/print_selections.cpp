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

// The selections the options screen hands to the report, and their checks.

namespace qlp {

PrintSelections collectSelections(Ui& p, const OptionsForm& form) {
    PrintSelections s;
    for (const FormGroup& group : form.groups) {
        const bool lastChoice = group.selected == group.choiceCount;
        if (!lastChoice) {
            if (group.isTableGroup()) s.ranges.clear();
            if (group.isDestinationGroup()) {
                const size_t choice = static_cast<size_t>(group.selected);
                const bool printer = group.selected >= 1 && group.selected <= form.printerCount;
                s.destination = printer ? form.printerNumbers[choice] : 0;
                s.deviceName =
                    printer ? printerDeviceName(form.printers[choice].portCode) : std::string(kScreenReportFile);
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
                        if (field.label.find(form.keywords[w]) != std::string::npos)
                            row.keyword = static_cast<int>(w) + 1;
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

bool validateSelections(Ui& p, const PrintSelections& s) {
    for (const RangeRow& row : s.ranges) {
        if (row.type == FieldType::Text && row.keyword == 2 && row.from > row.to) {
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
    // The screen report replaces what an earlier one left (one a kill cut
    // short too); a REPORT.OUT of anyone else's is asked about as any file.
    if (s.destination == 0 && !s.toFile && isScreenReportFile(p, name)) return true;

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
    const std::string line1 = exists                         ? "File " + name + " already exists."
                              : status == dos::kPathNotFound ? "*ERROR* Path Not Found - " + name
                                                             : sharedFileErrorText(status, name);
    const std::string line2 = exists ? "Press ENTER to overwrite the file." : "Press ENTER to correct filename.";
    int key = 0;
    do {
        key = messageBox(p, line1, line2, kQuestionMode);
    } while (key != keys::kEnter && key != keys::kEsc);
    return exists && key == keys::kEnter;
}

bool choosePrintOptions(Ui& p, OptionsForm& form, PrintSelections& selections) {
    for (;;) {
        if (runOptionsScreen(p, form) == keys::kEsc) return false;
        selections = collectSelections(p, form);
        if (validateSelections(p, selections)) return true;
        form.repaintOnEntry = false;
    }
}

}  // namespace qlp
