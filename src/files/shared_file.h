// The one open through which the program opens the package's shared data
// files: named modes, the "NETWORK" extension rule, and the texts of its
// errors. It shows nothing; the screens ask the user what to do about an
// error (widgets/file_notices).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qlp {

struct Program;

enum class SharedFileKind { Binary, Input, Output, Random };

// How a mode text opens a file (the mode text is compared exactly; any text
// that is not a binary, input or output mode means random access).
SharedFileKind sharedFileKindOf(std::string_view mode);

// The name a mode opens: the "NETWORK BINARY" modes append "DAT" to a name
// ending in ".".
std::string sharedFileNameFor(std::string_view name, std::string_view mode);

// The message of the error class of a DOS error number for the file name.
std::string sharedFileErrorText(int error, std::string_view name);

// Why a write failed, for a notice ("the disk is full"). newFileRefused: the
// safe write could not make its new file beside the target, which was itself
// writable (DosFileSystem::newFileRefused).
std::string writeFailureReason(int error, bool newFileRefused = false);

// One attempt to open name (as the mode names it) on file number fileNumber
// (1..3): 0 when open, otherwise the DOS error number, with nothing open on
// that number.
int tryOpenSharedFile(Program& p, std::string_view name, int fileNumber, std::string_view mode, int recordLength);

// The write-protect (70) and drive-not-ready (71) errors, which the user can
// put right and try again.
bool isRetryableOpenError(int error);

// Reads record recordNumber (1 = the first) of the random file open on
// fileNumber into record, sized to the file's record length. 0 when the
// whole record was there; dos::kInputPastEnd when the file ends before the
// record does (the missing bytes are zero); another DOS error number when
// the read failed or no random file is open on that number.
int readRecord(Program& p, int fileNumber, int64_t recordNumber, std::vector<uint8_t>& record);

}  // namespace qlp
