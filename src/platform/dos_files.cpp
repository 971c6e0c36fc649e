#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/dos_error.h"

namespace qlp {

namespace dos {
int fromErrno(int hostErrno) {
    switch (hostErrno) {
    case 0: return kNone;
    case ENOENT: return kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    case EROFS: return kWriteProtected;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EBUSY:
    case ETXTBSY: return kPathFileAccess;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDiskFull;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
    case ESTALE:
    case ENOTCONN:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH: return kDriveNotReady;
    case EMFILE:
    case ENFILE: return kTooManyFiles;
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP: return kBadFileName;
    case EEXIST: return kFileAlreadyExists;
    case EBADF: return kBadFileNumber;
    default: return kDeviceIoError;
    }
}
}  // namespace dos

namespace {

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The name of an existing entry of dir that matches name without regard to
// case; the exact spelling wins, and name itself when nothing matches.
std::string matchEntry(const std::string& dir, const std::string& name) {
    struct stat st;
    const std::string exact = dir.empty() ? name : dir + "/" + name;
    if (::lstat(exact.c_str(), &st) == 0) return name;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return name;
    std::string found = name;
    while (dirent* entry = ::readdir(d)) {
        if (equalsIgnoreCase(entry->d_name, name)) {
            found = entry->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}

std::vector<std::string> splitComponents(std::string_view path) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            if (!current.empty()) parts.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) parts.push_back(current);
    return parts;
}

}  // namespace

DosFile::DosFile(DosFileSystem& owner, int fd, std::string hostPath)
    : owner_(owner), fd_(fd), hostPath_(std::move(hostPath)) {}

DosFile::~DosFile() { close(); }

int DosFile::seek(int64_t position) {
    if (fd_ < 0) return dos::kBadFileNumber;
    if (position < 0) return dos::kBadFileName;
    position_ = position;
    return 0;
}

int64_t DosFile::size() const {
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return 0;
    return st.st_size;
}

int DosFile::read(void* buffer, size_t count, size_t& got) {
    got = 0;
    if (fd_ < 0) return dos::kBadFileNumber;
    if (int fault = owner_.injectedFault()) return fault;
    auto* out = static_cast<uint8_t*>(buffer);
    while (got < count) {
        ssize_t n = ::pread(fd_, out + got, count - got, position_);
        if (n < 0) {
            if (errno == EINTR) continue;
            return dos::fromErrno(errno);
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
        position_ += n;
    }
    return 0;
}

int DosFile::write(const void* buffer, size_t count) {
    if (fd_ < 0) return dos::kBadFileNumber;
    if (writeRefusal_) return writeRefusal_;
    if (int fault = owner_.injectedFault()) return fault;
    const auto* in = static_cast<const uint8_t*>(buffer);
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::pwrite(fd_, in + done, count - done, position_);
        if (n < 0) {
            if (errno == EINTR) continue;
            return dos::fromErrno(errno);
        }
        done += static_cast<size_t>(n);
        position_ += n;
    }
    return 0;
}

int DosFile::close() {
    if (fd_ < 0) return 0;
    int result = ::close(fd_) == 0 ? 0 : dos::fromErrno(errno);
    fd_ = -1;
    return result;
}

void DosFileSystem::mapDrive(char letter, std::string hostDirectory) {
    while (hostDirectory.size() > 1 && hostDirectory.back() == '/') hostDirectory.pop_back();
    drives_[static_cast<char>(std::toupper(static_cast<unsigned char>(letter)))] = std::move(hostDirectory);
}

std::string DosFileSystem::driveRoot(char letter) const {
    auto it = drives_.find(static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
    return it == drives_.end() ? std::string() : it->second;
}

std::string DosFileSystem::hostPath(std::string_view dosName) const {
    std::string root;
    if (dosName.size() >= 2 && dosName[1] == ':' && std::isalpha(static_cast<unsigned char>(dosName[0]))) {
        root = driveRoot(dosName[0]);
        dosName.remove_prefix(2);
    }
    std::string path = root;
    for (const std::string& part : splitComponents(dosName)) {
        if (part == ".") continue;
        std::string name = part == ".." ? part : matchEntry(path, part);
        path = path.empty() ? name : (path == "/" ? "/" + name : path + "/" + name);
    }
    if (path.empty()) path = root.empty() ? "." : root;
    return path;
}

namespace {

bool acceptable(const struct stat& st, DosOpenMode mode) {
    if (S_ISREG(st.st_mode)) return true;
    const bool writesOnly = mode == DosOpenMode::Output || mode == DosOpenMode::Append;
    return writesOnly && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode));
}

}  // namespace

int DosFileSystem::open(std::string_view dosName, DosOpenMode mode, std::unique_ptr<DosFile>& file, DosLinks links) {
    file.reset();
    if (dosName.empty()) return dos::kBadFileName;
    return openHost(hostPath(dosName), mode, file, links);
}

int DosFileSystem::openHost(const std::string& path, DosOpenMode mode, std::unique_ptr<DosFile>& file, DosLinks links) {
    file.reset();
    if (path.empty()) return dos::kBadFileName;
    if (int fault = injectedFault()) return fault;
    // O_NONBLOCK: an open of a pipe without a writer, or of a device that
    // waits for a carrier, returns at once; the type check follows.
    const int common = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (links == DosLinks::Refuse ? O_NOFOLLOW : 0);
    int flags = common;
    switch (mode) {
    case DosOpenMode::Binary: flags |= O_RDWR; break;
    case DosOpenMode::Input: flags |= O_RDONLY; break;
    case DosOpenMode::Output: flags |= O_WRONLY | O_TRUNC; break;
    case DosOpenMode::Append: flags |= O_WRONLY; break;
    }
    const bool creates = mode != DosOpenMode::Input;
    bool created = false;
    int fd = ::open(path.c_str(), flags);
    if (fd < 0 && errno == ENOENT && creates) {
        // Exclusive, so that the file counts as made here only when it was.
        fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
        created = fd >= 0;
        if (fd < 0 && errno == EEXIST) fd = ::open(path.c_str(), flags);  // made meanwhile, or a dangling link
    }
    int writeRefusal = 0;
    if (fd < 0 && mode == DosOpenMode::Binary && (errno == EACCES || errno == EROFS)) {
        // A read-only file can still be read; writes will report the error.
        int saved = errno;
        fd = ::open(path.c_str(), O_RDONLY | common);
        if (fd < 0) errno = saved;
        writeRefusal = dos::fromErrno(saved);
    }
    if (fd < 0) return dos::fromErrno(errno);
    struct stat st;
    if (::fstat(fd, &st) != 0 || !acceptable(st, mode)) {
        ::close(fd);
        return dos::kPathFileAccess;
    }
    // Reads and writes wait as usual from here on.
    const int status = ::fcntl(fd, F_GETFL);
    if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    file = std::make_unique<DosFile>(*this, fd, path);
    if (created) file->markCreated();
    if (writeRefusal) file->refuseWrites(writeRefusal);
    if (mode == DosOpenMode::Append) file->seek(file->size());
    return 0;
}

DosEntryKind DosFileSystem::entryKind(std::string_view dosName) const {
    struct stat st;
    if (::stat(hostPath(dosName).c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? DosEntryKind::Missing : DosEntryKind::Other;
    if (S_ISREG(st.st_mode)) return DosEntryKind::File;
    if (S_ISDIR(st.st_mode)) return DosEntryKind::Directory;
    return DosEntryKind::Device;
}

int DosFileSystem::remove(std::string_view dosName) {
    const std::string path = hostPath(dosName);
    if (::unlink(path.c_str()) != 0) return dos::fromErrno(errno);
    return 0;
}

bool DosFileSystem::exists(std::string_view dosName) const {
    struct stat st;
    return ::stat(hostPath(dosName).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DosFileSystem::findFirst(std::string_view pattern) const {
    std::string dosPattern(pattern);
    std::string dirPart, namePart;
    auto cut = dosPattern.find_last_of("\\/:");
    if (cut == std::string::npos) {
        namePart = dosPattern;
    } else {
        dirPart = dosPattern.substr(0, cut + 1);
        namePart = dosPattern.substr(cut + 1);
    }
    std::string dir = dirPart.empty() ? "." : hostPath(dirPart);
    // DOS patterns match without regard to case; "*.*" also matches names
    // without an extension.
    std::string upperPattern;
    for (char c : namePart) upperPattern.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    DIR* d = ::opendir(dir.c_str());
    if (!d) return false;
    bool found = false;
    while (dirent* entry = ::readdir(d)) {
        std::string name = entry->d_name;
        if (name.empty() || name[0] == '.') continue;  // hidden on the host
        std::string upperName;
        for (char c : name) upperName.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        bool match = ::fnmatch(upperPattern.c_str(), upperName.c_str(), 0) == 0;
        if (!match && upperPattern.size() >= 2 && upperPattern.substr(upperPattern.size() - 2) == ".*")
            match = ::fnmatch(upperPattern.substr(0, upperPattern.size() - 2).c_str(), upperName.c_str(), 0) == 0;
        if (!match) continue;
        struct stat st;
        if (::stat((dir + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            found = true;
            break;
        }
    }
    ::closedir(d);
    return found;
}

int DosFileSystem::readStart(std::string_view dosName, size_t limit, std::vector<uint8_t>& bytes, int64_t* size) {
    if (dosName.empty()) {
        bytes.clear();
        if (size) *size = 0;
        return dos::kBadFileName;
    }
    return readHostStart(hostPath(dosName), limit, bytes, size);
}

int DosFileSystem::readHostStart(const std::string& path, size_t limit, std::vector<uint8_t>& bytes, int64_t* size) {
    bytes.clear();
    if (size) *size = 0;
    std::unique_ptr<DosFile> file;
    if (int error = openHost(path, DosOpenMode::Input, file)) return error;
    const int64_t length = file->size();
    if (size) *size = length;
    bytes.resize(static_cast<size_t>(std::clamp<int64_t>(length, 0, static_cast<int64_t>(limit))));
    size_t got = 0;
    if (int error = file->read(bytes.data(), bytes.size(), got)) {
        bytes.clear();
        return error;
    }
    bytes.resize(got);
    return file->close();
}

int DosFileSystem::openInstalled(std::string_view name, std::unique_ptr<DosFile>& file) {
    file.reset();
    // Only a plain name: nothing outside the folder can be reached through it.
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\:") != std::string_view::npos)
        return dos::kBadFileName;
    if (installedData_.empty()) return dos::kFileNotFound;
    const std::string path = installedData_ + "/" + matchEntry(installedData_, std::string(name));
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return dos::fromErrno(errno);
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return dos::kPathFileAccess;
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    file = std::make_unique<DosFile>(*this, fd, path);
    return 0;
}

double DosFileSystem::freeBytes(int drive) const {
    std::string dir = ".";
    if (drive > 0) {
        std::string root = driveRoot(static_cast<char>('A' + drive - 1));
        if (!root.empty()) dir = root;
    }
    struct statvfs vfs;
    if (::statvfs(dir.c_str(), &vfs) != 0) return -1.0;
    return static_cast<double>(vfs.f_bavail) * static_cast<double>(vfs.f_frsize);
}

void DosFileSystem::failOperation(int n, int dosError) {
    faultCountdown_ = n;
    faultError_ = dosError;
}

int DosFileSystem::injectedFault() {
    if (faultCountdown_ <= 0) return 0;
    if (--faultCountdown_ == 0) return faultError_;
    return 0;
}

}  // namespace qlp
