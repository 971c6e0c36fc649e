// DOS error numbers, as the package's programs report them.
#pragma once

namespace qlp::dos {

constexpr int kNone = 0;
constexpr int kDeviceTimeout = 24;
constexpr int kDeviceFault = 25;
constexpr int kOutOfPaper = 27;
constexpr int kBadFileNumber = 52;
constexpr int kFileNotFound = 53;
constexpr int kBadFileMode = 54;
constexpr int kDeviceIoError = 57;
constexpr int kFileAlreadyExists = 58;
constexpr int kDiskFull = 61;
constexpr int kInputPastEnd = 62;
constexpr int kBadFileName = 64;
constexpr int kTooManyFiles = 67;
constexpr int kDeviceUnavailable = 68;
constexpr int kWriteProtected = 70;
constexpr int kDriveNotReady = 71;
constexpr int kPathFileAccess = 75;
constexpr int kPathNotFound = 76;

// Maps a host errno value to the DOS error number a user of the package
// would have seen for the same trouble.
int fromErrno(int hostErrno);

}  // namespace qlp::dos
