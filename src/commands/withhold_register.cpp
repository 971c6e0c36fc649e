#include "commands/withhold_register.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "base/amount_format.h"
#include "base/text_helpers.h"
#include "commands/table_file.h"
#include "commands/withhold_work.h"
#include "platform/dos_files.h"

namespace qlp {

namespace {

// The columns a register may have; the first four it must have.
constexpr std::array<std::string_view, 17> kColumns = {
    "id",           "table",   "wage",    "period",       "allowances",       "status",
    "w4",           "step2",   "credits", "other-income", "deductions",       "extra",
    "year-to-date", "federal", "fica",    "state",        "second-allowances"};
constexpr size_t kRequired = 4;
constexpr size_t kIdColumn = 0;
constexpr size_t kTableColumn = 1;

// The longest line a register may have; a longer one is a bad row.
constexpr size_t kMostLine = 4096;
// The most plans kept at once: a register names few tables, and one that
// names many more is still worked in bounded memory.
constexpr size_t kMostPlans = 4096;

// The lines of a file, read a block at a time.
class LineReader {
public:
    explicit LineReader(DosFile& file) : file_(file), block_(1 << 16) {}

    // The next line without its end (LF or CR LF); false at the end of the
    // file or on a read error (error then says which). A line over the most
    // is given as far as the most, with tooLong.
    bool next(std::string_view& line, bool& tooLong, int& error) {
        carry_.clear();
        tooLong = false;
        for (;;) {
            if (start_ == end_ && !fill(error)) {
                if (error != 0 || (carry_.empty() && !tooLong)) return false;
                line = carry_;
                return true;
            }
            const char* begin = block_.data() + start_;
            const char* newline = static_cast<const char*>(std::memchr(begin, '\n', end_ - start_));
            const size_t length = newline ? static_cast<size_t>(newline - begin) : end_ - start_;
            if (carry_.empty() && newline && !tooLong) {
                line = std::string_view(begin, length);
                start_ += length + 1;
            } else {
                carry_.append(begin, std::min(length, kMostLine + 1 - std::min(carry_.size(), kMostLine + 1)));
                start_ += newline ? length + 1 : length;
                if (!newline) continue;
                line = carry_;
            }
            if (line.size() > kMostLine) {
                tooLong = true;
                line = line.substr(0, kMostLine);
            }
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            return true;
        }
    }

private:
    bool fill(int& error) {
        size_t got = 0;
        error = file_.read(block_.data(), block_.size(), got);
        start_ = 0;
        end_ = got;
        return error == 0 && got > 0;
    }

    DosFile& file_;
    std::vector<char> block_;
    size_t start_ = 0, end_ = 0;
    std::string carry_;
};

// The fields of a line, in the quotes of CSV where a field has them (a
// quoted field is unquoted into its own text of texts); false when a quote
// is not closed. The fields view the line or texts.
bool splitFields(std::string_view line, std::vector<std::string_view>& fields, std::vector<std::string>& texts) {
    fields.clear();
    size_t quoted = 0;
    size_t at = 0;
    for (;;) {
        if (at < line.size() && line[at] == '"') {
            if (texts.size() <= quoted) texts.emplace_back();
            std::string& text = texts[quoted++];
            text.clear();
            for (++at;; ++at) {
                if (at >= line.size()) return false;
                if (line[at] != '"') {
                    text += line[at];
                } else if (at + 1 < line.size() && line[at + 1] == '"') {
                    text += '"';
                    ++at;
                } else {
                    ++at;
                    break;
                }
            }
            if (at < line.size() && line[at] != ',') return false;
            fields.push_back(text);
        } else {
            size_t comma = at;
            while (comma < line.size() && line[comma] != ',') ++comma;
            fields.push_back(line.substr(at, comma - at));
            at = comma;
        }
        if (at >= line.size()) return true;
        ++at;  // the comma
    }
}

void appendCsvField(std::string& out, std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) out += c == '"' ? std::string_view("\"\"") : std::string_view(&c, 1);
    out += '"';
}

// Cents as "-12.34", appended.
void appendCents(std::string& text, int64_t cents) {
    std::array<char, 24> digits{};
    const int64_t whole = cents / 100;
    const int64_t part = (cents < 0 ? -cents : cents) % 100;
    if (cents < 0 && whole == 0) text += '-';
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), whole).ptr;
    text.append(digits.data(), end);
    text += '.';
    text += static_cast<char>('0' + part / 10);
    text += static_cast<char>('0' + part % 10);
}

void appendAmount(std::string& text, const std::optional<int64_t>& cents) {
    text += ',';
    if (cents) appendCents(text, *cents);
}

// The column a message is about: the option it starts with, else the table.
std::string fieldOf(const std::string& message) {
    if (message.rfind("--", 0) == 0) return message.substr(2, message.find(' ') - 2);
    return "table";
}

struct Register {
    const WithholdRegisterOptions& options;
    const WithholdSource& source;
    std::ostream& err;
    std::vector<size_t> columns;           // the kColumns index of each column
    std::vector<std::string> optionNames;  // "--wage" of each column
    std::unordered_map<std::string, std::pair<WithholdError, WithholdPlan>> plans;
    long bad = 0;
    std::string rowText;  // the result row being made, kept for its room

    void badRow(long line, const std::string& field, const std::string& message) {
        ++bad;
        err << "qlptax: " << options.employees << ": line " << line << ", " << field << ": " << message << '\n';
    }

    // The heading row; "" or why it cannot be used.
    std::string takeHeading(const std::vector<std::string_view>& names) {
        std::array<bool, kColumns.size()> seen{};
        for (const std::string_view text : names) {
            const std::string name = trimBlanks(text);
            const auto known = std::find(kColumns.begin(), kColumns.end(), name);
            if (known == kColumns.end()) return "the heading's column '" + name + "' is not known";
            const size_t column = static_cast<size_t>(known - kColumns.begin());
            if (seen[column]) return "the heading names the column '" + name + "' twice";
            seen[column] = true;
            columns.push_back(column);
            optionNames.push_back("--" + name);
        }
        for (size_t column = 0; column < kRequired; ++column)
            if (!seen[column]) return "the heading has no column '" + std::string(kColumns[column]) + "'";
        return "";
    }

    const std::pair<WithholdError, WithholdPlan>& planOf(const WithholdOptions& o) {
        std::string key = o.table;
        key += '\n';
        key += o.status ? static_cast<char>('0' + static_cast<int>(*o.status)) : '-';
        key += o.w4 ? static_cast<char>('0' + *o.w4 % 10) : '-';
        key += o.step2 ? 'Y' : 'N';
        key += o.federal ? 'F' : '-';
        auto it = plans.find(key);
        if (it != plans.end()) return it->second;
        if (plans.size() >= kMostPlans) plans.clear();
        std::pair<WithholdError, WithholdPlan> plan;
        plan.first = planWithhold(source, o, plan.second);
        return plans.emplace(std::move(key), std::move(plan)).first->second;
    }

    void workRow(long line, const std::vector<std::string_view>& cells, std::ostream& results) {
        if (cells.size() != columns.size()) {
            badRow(line, "row",
                   std::to_string(cells.size()) + " fields where the heading has " + std::to_string(columns.size()));
            return;
        }
        WithholdOptions o;
        o.companyVersion = options.companyVersion;
        std::string_view id;
        for (size_t i = 0; i < cells.size(); ++i) {
            const size_t column = columns[i];
            const std::string_view cell = cells[i];
            if (column == kIdColumn) {
                id = cell;
                continue;
            }
            if (cell.empty()) {
                if (column < kRequired) {
                    badRow(line, std::string(kColumns[column]), "empty");
                    return;
                }
                continue;
            }
            if (column == kTableColumn) {
                o.table = cell;
                continue;
            }
            if (const std::string error = takeWithholdOption(optionNames[i], cell, o); !error.empty()) {
                badRow(line, std::string(kColumns[column]), error);
                return;
            }
        }
        const auto& [planError, plan] = planOf(o);
        WithholdError error = planError;
        if (!error) error = checkInputs(plan, o);
        WithholdOutcome outcome;
        if (!error) error = workPlan(source, plan, o, outcome, nullptr);
        if (error) {
            badRow(line, fieldOf(error.message), error.message);
            return;
        }
        std::string& row = rowText;
        row.clear();
        appendCsvField(row, id);
        row += ',';
        row += plan.code;
        row += ',';
        appendCents(row, outcome.withheld);
        appendAmount(row, outcome.federal);
        appendAmount(row, outcome.fica);
        appendAmount(row, outcome.state);
        row += '\n';
        results.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
};

}  // namespace

int runWithholdRegister(const WithholdRegisterOptions& options, std::ostream& out, std::ostream& err,
                        CatalogueSource catalogue) {
    WithholdOptions base;
    base.file = options.file;
    base.companyVersion = options.companyVersion;
    WithholdSource source;
    if (WithholdError error = openWithholdSource(base, catalogue, source)) {
        err << "qlptax: " << error.message << '\n';
        return 1;
    }
    DosFileSystem files;
    std::unique_ptr<DosFile> file;
    if (const int error = files.openHost(options.employees, DosOpenMode::Input, file); error != 0) {
        err << "qlptax: " << options.employees << ": cannot read it: " << fileTroubleText(options.employees, error)
            << '\n';
        return 1;
    }
    LineReader reader(*file);
    Register work{options, source, err, {}, {}, {}, 0, {}};
    // The heading first: a register that cannot be used replaces no results.
    std::string_view line;
    std::vector<std::string_view> cells;
    std::vector<std::string> texts;
    bool tooLong = false;
    int error = 0;
    std::string failure;
    if (!reader.next(line, tooLong, error))
        failure = error != 0 ? "cannot read it: " + fileTroubleText(options.employees, error) : "no heading row";
    else if (tooLong || !splitFields(line, cells, texts))
        failure = "the heading row cannot be read";
    else
        failure = work.takeHeading(cells);
    if (!failure.empty()) {
        err << "qlptax: " << options.employees << ": " << failure << '\n';
        return 1;
    }
    const auto produce = [&](std::ostream& results) {
        long number = 1;
        results << "id,table,withheld,federal,fica,state\n";
        while (reader.next(line, tooLong, error)) {
            ++number;
            if (tooLong) {
                work.badRow(number, "row", "longer than " + std::to_string(kMostLine) + " characters");
            } else if (!line.empty() && !splitFields(line, cells, texts)) {
                work.badRow(number, "row", "a quote is not closed");
            } else if (!line.empty()) {
                work.workRow(number, cells, results);
            }
        }
        if (error != 0) failure = "cannot read it: " + fileTroubleText(options.employees, error);
    };
    std::string reason;
    if (options.output) {
        if (!writeExportStream(files, *options.output, produce, reason) && failure.empty()) {
            err << "qlptax: " << *options.output << ": " << reason << '\n';
            return 1;
        }
    } else {
        produce(out);
    }
    if (!failure.empty()) {
        err << "qlptax: " << options.employees << ": " << failure << '\n';
        return 1;
    }
    if (work.bad > 0) {
        err << "qlptax: " << options.employees << ": " << work.bad << (work.bad == 1 ? " bad row" : " bad rows")
            << ", left out of the results\n";
        return 1;
    }
    return 0;
}

}  // namespace qlp
