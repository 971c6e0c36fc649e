// Program-wide settings: start-up values, the colour scheme and what the
// common control file (COMMON.DAT) supplies.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qlp {

struct ColourPair {
    int fg = 7;
    int bg = 0;
    bool operator==(const ColourPair&) const = default;
};

struct ColourScheme {
    int displayType = 2;  // 0 or 1 monochrome, 2 colour
    ColourPair fieldColours{1, 7};
    ColourPair frameColours{0, 7};
    ColourPair spareA{1, 3};
    ColourPair titleLineColours{0, 3};
    ColourPair listColours{7, 1};
    ColourPair errorBoxColours{7, 4};
    ColourPair promptColours{14, 0};
    ColourPair questionBoxColours{0, 2};
    ColourPair spareB{0, 0};
    bool operator==(const ColourScheme&) const = default;

    static ColourScheme monochrome();
    static ColourScheme colour();
};

struct PrinterSetup {
    std::string name;
    int portCode = -1;  // -1: not configured
    int lineWidth = 0;
    int pageLength = 66;
    int lastLine = 60;
    std::string setupText;
    std::string pageEjectText;
    std::string lineEndText;
    std::string paperType = "D";
};

struct PrintModeSettings {
    int leftMargin = 0;
    int topMargin = 0;
    std::string modeText;
};

// Settings of the package that the file holds and this program reads
// without acting on them.
struct PackageSettings {
    std::array<int, 5> countSettings{};  // at 404; a stored 0 is taken as 1
    std::array<int, 5> limitSettings{};  // at 435; a stored value above 99 is taken as 0
    int stopValueA = 0;                  // at 416
    int stopValueB = 0;                  // at 445
};

struct Settings {
    bool extendedLayout = false;
    int lastSlot = 9;
    int listRows = 7;
    std::string companyName;
    std::string dataPath;
    int32_t workingDate = 0;
    std::string programVersion;
    std::string releaseDate;
    ColourScheme colours;

    // Accounting periods and further settings of the control file.
    int currentPeriod = 0;
    int lastPeriod = 0;
    std::array<int32_t, 17> periodStart{};
    std::array<int32_t, 17> periodEnd{};
    int codeFieldDigits = 4;
    int soundOn = 1;
    int f4Allowed = 1;
    std::string customerTerm;
    std::string vendorTerm;
    int startupSetting = 0;
    std::string returnProgram;
    std::array<PrinterSetup, 3> printers{};         // 1 and 2
    std::array<PrintModeSettings, 3> printModes{};  // 1 and 2
};

}  // namespace qlp
