// Two tax table sets compared slot by slot: the layout, the FICA block, the
// carried header fields (without the blanks that pad them), and every
// table's name, fields and brackets in force. Sets of the two layouts
// compare by value where the layouts store the same thing differently:
// percentages on one scale, the wage basis by its meaning. The reserved note
// bytes are not compared: the last of them is the next record's first name
// byte, so they differ whenever a name does.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/output_sink.h"
#include "taxdata/tax_table.h"

namespace qlp {

// Where the lines of a comparison go: written into a sink as they are found,
// the heading (e.g. "--- a\n+++ b\n") before the first of them, so that
// nothing is written for two sets that hold the same; or gathered one by one.
class DiffLines {
public:
    DiffLines(OutputSink& sink, std::string heading) : sink_(&sink), heading_(std::move(heading)) {}
    explicit DiffLines(std::vector<std::string>& gathered) : gathered_(&gathered) {}

    // A line is made in the text begin() gives and handed on by end().
    std::string& begin() {
        line_.clear();
        return line_;
    }
    void end();
    // The line "what: first -> second" (where names the table) when the
    // texts differ.
    void compare(std::string_view where, std::string_view what, const std::string& first, const std::string& second) {
        if (first != second) add(where, what, first, second);
    }
    void add(std::string_view where, std::string_view what, std::string_view first, std::string_view second);
    size_t count() const { return count_; }

private:
    OutputSink* sink_ = nullptr;
    std::vector<std::string>* gathered_ = nullptr;
    std::string heading_;
    std::string line_;
    size_t count_ = 0;
};

// One line for every difference, in file order, as "what: first -> second".
// A table's lines name it by the code of its name in the first set:
// "SLOT 3 (WI010681), BRACKET 1, PLUS: ...".
void diffTaxSets(DiffLines& lines, const TaxTableSet& first, const TaxTableSet& second);
// The same lines gathered; empty when the sets hold the same tables.
std::vector<std::string> diffTaxSets(const TaxTableSet& first, const TaxTableSet& second);

// The lines of two tables of the current layout, each opened by where
// ("FD01 (FD010125 -> FD010126), ").
void diffTables(DiffLines& lines, std::string_view where, const TaxTable& first, const TaxTable& second);

// The line --diff adds when the files' bytes differ outside the fields it
// compares.
constexpr const char* kDiffersOutsideFields = "the files also differ outside the compared fields (reserved bytes)";

}  // namespace qlp
