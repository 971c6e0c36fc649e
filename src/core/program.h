// What is per run: the platform, the settings, the open company (its tax
// tables, files and printers) and how the run ends. One Program is built per
// run (tests build a fresh one on a headless platform). The screen's and the
// keyboard's state belong to their layers (Console, Keyboard, joined in the
// widgets' Ui); the tax tables and the catalogue position are the base
// TaxState, so the catalogue's routines take a Program as they are.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "base/settings.h"
#include "core/company_file_state.h"
#include "core/company_state.h"
#include "platform/platform.h"
#include "taxdata/catalogue.h"
#include "taxdata/tax_table.h"

namespace qlp {

struct Program : TaxState {
    explicit Program(Platform& platform);

    Platform& platform;
    TextScreen& screen() { return platform.screen(); }
    DosFileSystem& files() { return platform.files(); }

    Settings settings;

    // Files opened by number (1 and 2 are the program's own).
    std::array<std::unique_ptr<DosFile>, 4> openFiles;
    void closeFile(int number);
    void closeAllFiles();
    // Record length of the random file open on each number (0: not random).
    std::array<int, 4> recordLength{};

    // The status of a run that ends by the normal way out; set to
    // kExitError when the company could not be opened.
    int exitStatus = 0;

    std::string optionText;  // the command-line option after the tail rule
    std::string commandTail;
    // "/M" or "/C" from the configuration: the colours when the command
    // tail names neither.
    std::string configuredColours;

    PackageSettings packageSettings;  // read from COMMON.DAT, not acted on
    CompanyList companies;            // from CONTROL.DAT
    CompanyFileState companyFile;     // the open company's PRTAX.DAT as read
    ReportOutputChoice reportOutput;
    // The screen report's disk check failed: no screen report of the rest
    // of the run writes a line.
    bool screenReportOutOfSpace = false;
};

}  // namespace qlp
