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
// Not a DOS number: this program's own, for a file far larger than any file
// of its kind can be (a write would have to copy it whole).
constexpr int kFileTooLarge = 90;
// Not a DOS number either: a file is no longer what its reader read (another
// program wrote it meanwhile), so a write that would undo that is refused.
constexpr int kFileChanged = 91;
// Not a DOS number: a file whose name the program chooses is a symbolic
// link, which it never writes through.
constexpr int kLinkRefused = 92;

// Maps a host errno value to the DOS error number a user of the package
// would have seen for the same trouble:
//   ENOENT                                          53 file not found
//   ENOTDIR                                         76 path not found
//   EROFS                                           70 write protected
//   EACCES, EPERM, EISDIR, EBUSY, ETXTBSY           75 path/file access error
//   ENOSPC, EDQUOT, EFBIG                           61 disk full
//   ENXIO, ENODEV, ENOMEDIUM, ESTALE, ENOTCONN,
//   EHOSTDOWN, EHOSTUNREACH, ENETDOWN, ENETUNREACH  71 drive not ready (the
//                                                      device or the network
//                                                      drive has gone)
//   EMFILE, ENFILE                                  67 too many files
//   ENAMETOOLONG, EINVAL, ELOOP                     64 bad file name
//   EEXIST                                          58 file already exists
//   EBADF                                           52 bad file number
//   0                                                0 no error
//   anything else (EIO, ...)                        57 device I/O error
int fromErrno(int hostErrno);

}  // namespace qlp::dos
