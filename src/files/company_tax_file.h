// The open company's PRTAX.DAT as the program uses it: read into p.taxSet
// with the failure shown, written back by a safe write, and the catalogue
// list built under the busy notice that goes with opening a company.
#pragma once

#include <string>

namespace qlp {

struct Ui;

// dataPath + "PRTAX.DAT".
std::string taxFilePath(const Ui& p);

// The file in the layout of the name into p.taxSet; returns the status of
// the reader (0, kTaxFileNotFound, kTaxFileUnreadable or kTaxFileCorrupted),
// with the failure shown in a notice.
int readTaxFileV26(Ui& p);
int readTaxFileV25(Ui& p);

// p.taxSet to the file by a safe write; 0 or the DOS error number, nothing shown.
int writeTaxFileV26(Ui& p);
int writeTaxFileV25(Ui& p);

// Builds p.catalogue.list for the version of p.taxSet, under a busy notice.
void buildCatalogueList(Ui& p);

}  // namespace qlp
