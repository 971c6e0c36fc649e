#include "commands/import_command.h"

#include <algorithm>
#include <memory>

#include "base/text_helpers.h"
#include "commands/import_reader.h"
#include "commands/table_file.h"
#include "platform/dos_error.h"
#include "platform/dos_files.h"
#include "taxdata/table_check.h"
#include "taxdata/tax_file_v25.h"
#include "taxdata/tax_file_v26.h"

namespace qlp {

namespace {

constexpr int kImported = 0;
constexpr int kRefused = 1;  // also an export that cannot be read, as for the other commands
constexpr size_t kLargestExport = 64 * 1024 * 1024;

const TaxFileLayout& layoutOf(TaxFileVersion version) {
    return version == TaxFileVersion::V26 ? kTaxFileLayoutV26 : kTaxFileLayoutV25;
}

// The company's file as it is now, when there is one.
struct Target {
    bool exists = false;
    TaxTableSet set;
    std::vector<uint8_t> start;  // the bytes a write over it keeps
    int64_t size = 0;
};

bool readTarget(DosFileSystem& files, const std::string& path, Target& target, std::string& reason) {
    std::vector<uint8_t> probe;
    const int error = readHostBytes(files, path, 1, probe);
    if (error == dos::kFileNotFound) return true;
    if (error != 0) {
        reason = "cannot read it: " + fileErrorText(error);
        return false;
    }
    // A file far past any company file is refused, as the session's save
    // refuses it: every byte past the records would be copied.
    TaxFileSnapshot seen;
    if (const TaxFileOutcome read = readHostTaxFile(files, path, target.set, &seen); !read.read()) {
        reason = taxFileRefusal(path, read);
        return false;
    }
    target.size = seen.size;
    seen.bytes.resize(std::min(seen.bytes.size(), layoutOf(target.set.version).requiredSize(kSlotCount)));
    target.start = std::move(seen.bytes);
    target.exists = true;
    return true;
}

// A CSV holds tables only: they replace the tables of the slots they name;
// a table the CSV leaves out is deleted (its slot emptied as the session's
// save empties one); header, FICA block, notes and every other byte stay.
void mergeCsv(ImportedSet& imported, const Target& target) {
    TaxTableSet set = target.set;
    for (int n = 1; n <= kSlotCount; ++n) {
        const bool given =
            std::find(imported.slotsGiven.begin(), imported.slotsGiven.end(), n) != imported.slotsGiven.end();
        if (given) {
            const std::string note = set.slots[n].note;
            set.slots[n] = imported.set.slots[n];
            set.slots[n].note = note;
        } else if (n <= set.tableCount && !trimBlanks(set.slots[n].name).empty()) {
            clearSlot(set, n);
        }
    }
    set.tableCount = std::max(set.tableCount, imported.set.tableCount);
    imported.set = std::move(set);
}

int refuse(std::ostream& err, const std::string& file, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) err << "qlptax: " << file << ": " << line << '\n';
    return kRefused;
}

// The bytes about to be written, read back as any reader of the file reads
// them: reserved bytes may fall on fields. False with the reason when they
// are no payroll tax table file of the layout.
bool readBack(const std::vector<uint8_t>& bytes, TaxFileVersion version, TaxTableSet& set, std::string& reason) {
    const TaxFileLayout& layout = layoutOf(version);
    if (bytes.size() < layout.marker.size() || !std::equal(layout.marker.begin(), layout.marker.end(), bytes.begin())) {
        reason = "its first bytes would not be the marker \"" + std::string(layout.marker) + "\"";
        return false;
    }
    if (decodeTaxFile(bytes, set, layout).read()) return true;
    const size_t at = layout.tableCountOffset();
    const int tableCount = bytes.size() < at + 2 ? 0 : static_cast<int16_t>(bytes[at] | (bytes[at + 1] << 8));
    reason = tableCount < 0 || tableCount > kSlotCount
                 ? "it would claim " + std::to_string(tableCount) + " tables, a file holds 0 to 26"
                 : "it would end inside its header or table records";
    return false;
}

// What is checked is what will be written: an error refuses it (false),
// a warning (a value the file may hold on purpose) is told, and written.
bool checkWritten(const std::vector<uint8_t>& bytes, TaxFileVersion version, CatalogueSource catalogue,
                  const std::string& file, std::ostream& err) {
    TaxTableSet written;
    std::string reason;
    if (!readBack(bytes, version, written, reason)) {
        refuse(err, file,
               {"the result would not be a payroll tax table file: " + reason +
                " (see the \"reserved\" entries); nothing imported"});
        return false;
    }
    const std::vector<CheckFinding> findings = checkTaxSet(written, catalogue);
    std::vector<std::string> lines;
    lines.reserve(findings.size() + 1);
    for (const CheckFinding& finding : findings) lines.push_back(findingText(finding));
    if (hasErrors(findings)) {
        lines.push_back("nothing imported: the result has errors (" + findingsSummary(findings) + ")");
        refuse(err, file, lines);
        return false;
    }
    for (const std::string& line : lines) err << "qlptax: " << file << ": " << line << '\n';
    return true;
}

// An export starts with "{" (JSON) or with the CSV heading's first column.
bool looksLikeCsvExport(std::string_view text) {
    const size_t end = text.find_first_of(",\r\n");
    return trimBlanks(text.substr(0, end)) == "slot";
}

// The export's tables, read as JSON or CSV (told apart by their start);
// nothing, with each problem told, when it cannot be taken.
std::optional<ImportedSet> readExport(const std::vector<uint8_t>& input, const Target& target,
                                      std::optional<TaxFileVersion> wanted, const std::string& file,
                                      std::ostream& err) {
    // A byte-order mark, as editors may write one, is no part of the text.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    std::string text(input.begin(), input.end());
    if (text.starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
    const size_t first = text.find_first_not_of(" \t\r\n");
    const bool json = first != std::string::npos && (text[first] == '{' || text[first] == '[');
    if (!json && !looksLikeCsvExport(text)) {
        err << "qlptax: " << file
            << ": not a JSON or CSV export of qlptax: it starts with neither \"{\" nor the heading \"slot,code,...\" "
               "of --export\n";
        return std::nullopt;
    }
    std::optional<TaxFileVersion> version = target.exists ? std::optional(target.set.version) : wanted;
    ImportProblems problems;
    std::optional<ImportedSet> imported;
    if (json) {
        imported = importJson(text, version, problems);
    } else if (!target.exists) {
        problems.add(
            "CSV",
            "a CSV export holds the tables only; import it into an existing company file (or import a JSON export)");
    } else if ((imported = importCsv(text, target.set.version, problems))) {
        mergeCsv(*imported, target);
    }
    if (!imported) refuse(err, file, problems.lines());
    return imported;
}

}  // namespace

int runImport(const ImportOptions& o, std::ostream& out, std::ostream& err, CatalogueSource catalogue) {
    DosFileSystem files;
    return runImport(o, files, out, err, catalogue);
}

int runImport(const ImportOptions& o, DosFileSystem& files, std::ostream& /*out*/, std::ostream& err,
              CatalogueSource catalogue) {
    std::vector<uint8_t> input;
    if (const int error = readHostBytes(files, o.file, kLargestExport + 1, input)) {
        err << "qlptax: " << o.file << ": cannot read it: " << fileErrorText(error) << '\n';
        return kRefused;
    }
    if (input.size() > kLargestExport) {
        err << "qlptax: " << o.file << ": too large for an export of a company's tables\n";
        return kRefused;
    }
    // Held to the end, as a session holds it: no session opens the company
    // while its file is replaced, and none that has it open is undone.
    std::unique_ptr<DosFileLock> lock;
    if (files.lockHostFile(o.into, lock) == DosLockResult::InUse) {
        err << "qlptax: " << o.into << ": in use: a session of this company (or another import) has it open; "
            << "nothing imported\n";
        return kRefused;
    }
    Target target;
    std::string reason;
    if (!readTarget(files, o.into, target, reason)) {
        err << "qlptax: " << o.into << ": " << reason << "; nothing imported\n";
        return kRefused;
    }
    if (target.exists && o.version && *o.version != target.set.version) {
        err << "qlptax: " << o.into
            << ": the file is of the other layout than --company-version says; nothing imported\n";
        return kRefused;
    }
    std::optional<ImportedSet> imported = readExport(input, target, o.version, o.file, err);
    if (!imported) return kRefused;

    // With the export's reserved bytes the file is rebuilt whole; without
    // them it is written over the old one as the session's save writes it.
    const bool whole = imported->reserved.has_value();
    const std::vector<uint8_t> bytes = importedBytes(*imported, whole ? std::vector<uint8_t>{} : target.start);
    if (!checkWritten(bytes, imported->set.version, catalogue, o.file, err)) return kRefused;
    // What another program (one that takes no lock) wrote since the read is
    // kept, not undone.
    const DosFileExpectation unchanged{target.exists, target.start, target.size};
    if (const int error = files.replaceHostFile(o.into, bytes, !whole && target.exists, &unchanged)) {
        if (error == dos::kFileChanged) {
            err << "qlptax: " << o.into << ": changed by another program during the import; nothing imported\n";
            return kRefused;
        }
        err << "qlptax: " << o.into << ": cannot write it: " << fileErrorText(error) << "; nothing imported\n";
        return kRefused;
    }
    return kImported;
}

}  // namespace qlp
