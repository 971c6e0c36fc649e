// A withholding of the command line or of a register row: the tables chosen
// once (a plan), then worked for each set of amounts.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>

#include "commands/withhold_tables.h"

namespace qlp {

struct WithholdPlan {
    ChosenTable table;
    bool needsFederalTable = false;  // a federal basis with no --federal
    ChosenTable federal;             // the table of the federal amount, where needed
    bool form2020 = false;           // the inputs of a Form W-4 of 2020 or later apply
    // What checkWorkable finds in the table and the federal table ("" none).
    std::string tableProblem, federalProblem;
    std::string code;  // the table's code, "FICA" for the block
};

// Chooses the tables of the options (the table, and the federal table its
// basis needs).
WithholdError planWithhold(const WithholdSource& source, const WithholdOptions& options, WithholdPlan& plan);

// The usage error of an input given that does not apply to the plan.
WithholdError checkInputs(const WithholdPlan& plan, const WithholdOptions& options);

struct WithholdOutcome {
    int64_t withheld = 0;  // cents a period
    // The annual amounts a basis used (given or worked out).
    std::optional<int64_t> federal, fica, state;
};

// Works the plan for the options' amounts; with steps, every step is
// written there as it is printed.
WithholdError workPlan(const WithholdSource& source, const WithholdPlan& plan, const WithholdOptions& options,
                       WithholdOutcome& outcome, std::ostream* steps);

}  // namespace qlp
