// The open company's PRTAX.DAT as the program uses it: read into p.taxSet
// with the failure shown, written back by a safe write, and the catalogue
// list built under the busy notice that goes with opening a company.
#pragma once

#include <string>
#include <string_view>

namespace qlp {

struct Ui;

// The failed-save notice when another program changed the file after this
// session read it.
constexpr std::string_view kTaxFileChangedLine1 = "Tax tables NOT saved: the company's tax tables were";
constexpr std::string_view kTaxFileChangedLine2 = "changed by another program since this session read them.";

// The package's question while another session has the company's tables.
constexpr std::string_view kFilesInUseLine1 = "Files are currently in use by another user.";
constexpr std::string_view kFilesInUseLine2 = "Press ENTER to retry or ESC to cancel.";

// dataPath + "PRTAX.DAT".
std::string taxFilePath(const Ui& p);

// The file in the layout of the name into p.taxSet; returns the status of
// the reader (0, kTaxFileNotFound, kTaxFileUnreadable or kTaxFileCorrupted),
// with the failure shown in a notice. First the file is locked for the rest
// of the run: while another session of this program holds it, the in-use
// question repeats (ESC ends the program). What was read is kept in
// p.companyFile for the check at the write.
int readTaxFileV26(Ui& p);
int readTaxFileV25(Ui& p);

// p.taxSet to the file by a safe write; 0 or the DOS error number, nothing
// shown. kTaxFileChanged, with nothing written, when the file is no longer
// what this session read (another program of the package wrote it).
int writeTaxFileV26(Ui& p);
int writeTaxFileV25(Ui& p);

// Builds p.catalogue.list for the version of p.taxSet, under a busy notice.
void buildCatalogueList(Ui& p);

}  // namespace qlp
