// Files of the table commands, named by host paths: why a PRTAX.DAT cannot
// be used, and an export written whole.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "taxdata/tax_file_layout.h"

namespace qlp {

class DosFileSystem;

// Why a PRTAX.DAT that readHostTaxFile did not read cannot be used: what the
// host tells of the path for a file that cannot be read, else the reader's
// own reason.
std::string taxFileRefusal(const std::string& path, const TaxFileOutcome& outcome);

// Replaces the file with the text by a safe write (a temporary file renamed
// over it). A payroll tax table file is never replaced by an export. False
// with a reason.
bool writeExportFile(DosFileSystem& files, const std::string& path, std::string_view text, std::string& reason);

// The same with the text written as it is made: produce writes it to the
// stream it is given, and the file is replaced once it is complete.
bool writeExportStream(DosFileSystem& files, const std::string& path, const std::function<void(std::ostream&)>& produce,
                       std::string& reason);

// Reads at most limit bytes of a host file; 0 or a DOS error.
int readHostBytes(DosFileSystem& files, const std::string& path, size_t limit, std::vector<uint8_t>& bytes);
// The same into a text, which a catalogue then keeps.
int readHostText(DosFileSystem& files, const std::string& path, size_t limit, std::string& text);

// A short text for a DOS error number of the file layer.
std::string fileErrorText(int dosError);
// The same for the host file path: what the host tells of it ("is a
// directory", "the folder ... does not exist") before the DOS error's text.
std::string fileTroubleText(const std::string& path, int dosError);

}  // namespace qlp
