#include <algorithm>
#include <string>
#include <vector>

#include "base/picture_text.h"
#include "base/text_helpers.h"
#include "input/key_codes.h"
#include "input/keyboard_layer.h"
#include "screen/console.h"
#include "screen/screen_helpers.h"
#include "widgets/field_editor.h"
#include "widgets/ui.h"

namespace qlp {

void showField(Ui& p, const FieldSpec& field, std::string_view value, double scale, int sign) {
    const FieldType type = field.type;
    const std::string_view mask = field.mask;
    const size_t w = static_cast<size_t>(std::max(field.width, 0));
    std::string text;
    if (type == FieldType::Hidden) {
        text = padOrCut(std::string(value.size(), '*'), w);
    } else if (type == FieldType::Text || type == FieldType::TextAsTyped || type == FieldType::TextSpaceQuits) {
        text = padOrCut(value, w);
    } else if (isAmountType(type)) {
        const double number = sign * numericValue(value) / (scale == 0 ? 1.0 : scale);
        const size_t digitPositions = static_cast<size_t>(std::count(mask.begin(), mask.end(), '#'));
        if (value.size() <= digitPositions) {
            text = pictureText(number, mask);
        } else {
            // Too many digits for the mask: a plain picture without
            // separators, using the separators' places for digits.
            const size_t point = mask.find('.');
            const std::string_view wholePart = mask.substr(0, point);
            const std::string_view fractionPart =
                point == std::string_view::npos ? std::string_view() : mask.substr(point + 1);
            auto positions = [](std::string_view part) {
                return static_cast<size_t>(std::count(part.begin(), part.end(), '#') +
                                           std::count(part.begin(), part.end(), ','));
            };
            std::string format(positions(wholePart), '#');
            if (point != std::string_view::npos) format += "." + std::string(positions(fractionPart), '#');
            if (!mask.empty() && mask.back() == '-') format += '-';
            text = padLeft(pictureText(number, format), w);
        }
    } else if (type == FieldType::WholeNumber) {
        text = pictureText(sign * numericValue(value), mask);
    } else if (type == FieldType::Date) {
        const std::string v = padRight(value.substr(0, 6), 6);
        text = v.substr(0, 2) + "/" + v.substr(2, 2) + "/" + v.substr(4, 2);
    } else if (type == FieldType::Telephone) {
        const std::string v = padLeft(value.substr(0, 10), 10);
        text = "(" + v.substr(0, 3) + ") " + v.substr(3, 3) + "-" + v.substr(6, 4);
    } else if (type == FieldType::Identity) {
        const std::string v = padRight(value.substr(0, 9), 9);
        text = v.substr(0, 3) + "-" + v.substr(3, 2) + "-" + v.substr(5, 4);
    } else if (type == FieldType::Code || type == FieldType::CodeShifted) {
        const std::string v = padRight(value.substr(0, 6), 6);
        text = v.substr(0, 4);
        if (p.settings.codeFieldDigits == 6) text += "-" + v.substr(4, 2);
    } else {
        return;
    }
    printText(p.console, text);
}

FieldResult editChoice(Ui& p, int row, int col, std::string_view keys, std::vector<std::string>& texts,
                       std::string_view value) {
    p.keyboard.upperCaseKeys = false;
    if (texts.empty()) texts.resize(1);
    size_t textWidth = 0;
    for (size_t i = 1; i <= keys.size() && i < texts.size(); ++i) textWidth = std::max(textWidth, texts[i].size());
    texts[0] = std::string(textWidth, ' ');
    char choice = value.empty() ? '\0' : value[0];

    auto show = [&](const ColourPair& colours) {
        const size_t found = choice == '\0' ? std::string_view::npos : keys.find(choice);
        const size_t element = found == std::string_view::npos ? 0 : found + 1;
        colour(p.console, colours);
        printAt(p.console, row, col, padRight(element < texts.size() ? texts[element] : std::string(), textWidth));
        locate(p.console, row, col);
    };

    for (;;) {
        show(ColourPair{p.console.currentColours.bg, p.console.currentColours.fg});
        showCursor(p.console, true);
        int key = readKey(p.keyboard);
        if (key > 255) key = 0;
        const bool exitKey = key == keys::kEnter || key == keys::kEsc || key == keys::kUp || key == keys::kDown ||
                             key == keys::kPgUp || key == keys::kPgDn || key == keys::kHome || key == keys::kEnd ||
                             key == keys::kLeft || key == keys::kRight || key == keys::kTab || key == keys::kShiftTab ||
                             key == keys::kBackspace || (key >= keys::kF1 && key <= keys::kF10) ||
                             (key >= keys::kShiftF1 && key <= keys::kShiftF10);
        if (exitKey) {
            show(p.console.currentColours);
            showCursor(p.console, false);
            applyCurrentColours(p.console);
            return FieldResult{.text = choice == '\0' ? std::string() : std::string(1, choice),
                               .amount = 0,
                               .exitKey = key,
                               .width = 0,
                               .maxLength = 0};
        }
        if (key > 0 && key < 128 && keys.find(static_cast<char>(key)) != std::string_view::npos) {
            choice = static_cast<char>(key);
        } else if (key == keys::kSpace && !keys.empty()) {
            const size_t found = choice == '\0' ? std::string_view::npos : keys.find(choice);
            choice = found == std::string_view::npos || found + 1 >= keys.size() ? keys[0] : keys[found + 1];
        } else {
            refusalBeep(p.keyboard);
        }
    }
}

}  // namespace qlp
