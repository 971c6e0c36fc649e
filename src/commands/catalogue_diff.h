// Two catalogues compared: the tax update notes a payroll department reads in
// January. --diff-years FROM TO compares the updates of two years (1992 is
// the built-in catalogue), --diff of two catalogue files the files.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "commands/table_diff.h"
#include "taxdata/catalogue.h"

namespace qlp {

// One line for every difference, as "what: first -> second": the release,
// the FICA block and its rules, then every table by its key (the code's
// first four characters, with the "H" of a current-only table), added,
// removed, or changed field by field. firstName and secondName say where a
// table is found alone ("2025", "the first file").
void diffCatalogues(DiffLines& lines, CatalogueSource first, CatalogueSource second, const std::string& firstName,
                    const std::string& secondName);

struct CatalogueDiffOptions {
    std::string first, second;  // two years, or two catalogue files
    bool years = false;
    std::string updatesDirectory;  // where the years' updates are
};

// 0 the catalogues hold the same, 1 they differ (the lines on out as they
// are found, after a "---"/"+++" heading), 2 a year not installed, a
// catalogue that cannot be read or lines that cannot be written (one line
// on err).
int runCatalogueDiff(const CatalogueDiffOptions& options, std::ostream& out, std::ostream& err);

// --diff-years FROM TO, the years' updates in updatesDirectory.
int runDiffYears(const std::string& from, const std::string& to, const std::string& updatesDirectory, std::ostream& out,
                 std::ostream& err);

// --diff of two catalogue files (told apart from a PRTAX.DAT by their first
// bytes); nullopt when either is not one, for --diff of tax table files.
std::optional<int> diffOfCatalogueFiles(const std::string& first, const std::string& second, std::ostream& out,
                                        std::ostream& err);

}  // namespace qlp
