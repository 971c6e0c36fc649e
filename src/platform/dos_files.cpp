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

namespace {

constexpr size_t kChunk = 64 * 1024;
constexpr std::string_view kTemporaryMark = ".new";
constexpr int kTemporaryDigits = 6;

// True for the names this program gives the temporary files of a write of
// leaf: leaf, ".new" and up to six digits.
bool isTemporaryOf(std::string_view name, std::string_view leaf) {
    if (name.size() <= leaf.size() + kTemporaryMark.size() || name.substr(0, leaf.size()) != leaf) return false;
    std::string_view rest = name.substr(leaf.size());
    if (rest.substr(0, kTemporaryMark.size()) != kTemporaryMark) return false;
    rest.remove_prefix(kTemporaryMark.size());
    if (rest.size() > static_cast<size_t>(kTemporaryDigits)) return false;
    return std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Removes what interrupted writes of leaf left in the directory. A writer
// holds an exclusive lock on its temporary file from creation to rename, so
// a file whose lock can be had belongs to a write that has ended.
void removeStaleTemporaries(int dirFd, const std::string& leaf) {
    const int listFd = ::dup(dirFd);
    if (listFd < 0) return;
    DIR* d = ::fdopendir(listFd);
    if (!d) {
        ::close(listFd);
        return;
    }
    std::vector<std::string> stale;
    while (dirent* entry = ::readdir(d))
        if (isTemporaryOf(entry->d_name, leaf)) stale.emplace_back(entry->d_name);
    ::closedir(d);
    for (const std::string& name : stale) {
        const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held, named;
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == held.st_ino &&
            named.st_dev == held.st_dev)
            ::unlinkat(dirFd, name.c_str(), 0);
        ::close(fd);
    }
}

bool allZero(const uint8_t* bytes, size_t count) {
    return count == 0 || (bytes[0] == 0 && std::memcmp(bytes, bytes + 1, count - 1) == 0);
}

// Writes count bytes at offset; 0 or errno.
int writeAt(int fd, const uint8_t* bytes, size_t count, off_t offset) {
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pwrite(fd, bytes + done, count - done, offset + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<size_t>(n);
    }
    return 0;
}

// True when the entry leaf of the directory holds what expected says.
bool stillAsExpected(int dirFd, const std::string& leaf, const DosFileExpectation& expected) {
    const int fd = ::openat(dirFd, leaf.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return !expected.present && errno == ENOENT;
    struct stat st;
    std::vector<uint8_t> start(expected.start.size());
    bool same = expected.present && ::fstat(fd, &st) == 0 && st.st_size == expected.size;
    size_t got = 0;
    while (same && got < start.size()) {
        const ssize_t n = ::pread(fd, start.data() + got, start.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    return same && got == start.size() && std::equal(start.begin(), start.end(), expected.start.begin());
}

}  // namespace

int DosFileSystem::replaceContents(std::string_view dosName, std::span<const uint8_t> bytes, bool keepOldTail,
                                   const DosFileExpectation* expected) {
    return replaceHostFile(hostPath(dosName), bytes, keepOldTail, expected);
}

namespace {

// A descriptor that is closed when it goes out of scope, on every way out of
// a replace.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Hands the descriptor over; this no longer closes it.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// A link is replaced by replacing the file it points to, not the link.
void followLink(std::string& target) {
    struct stat st;
    if (::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(target.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
}

// The file a replace writes: a link followed; an existing one must be a
// regular file the user may write, or it stays as it is, as with a write in
// place. 0 or the DOS error.
int checkReplaceTarget(std::string& target, struct stat& st, bool& existed) {
    followLink(target);
    existed = ::stat(target.c_str(), &st) == 0;
    if (!existed) return 0;
    if (!S_ISREG(st.st_mode)) return dos::kPathFileAccess;
    if (::access(target.c_str(), W_OK) != 0) return dos::fromErrno(errno);
    return 0;
}

std::pair<std::string, std::string> splitHostPath(const std::string& target) {
    const auto slash = target.find_last_of('/');
    if (slash == std::string::npos) return {".", target};
    return {slash == 0 ? "/" : target.substr(0, slash), target.substr(slash + 1)};
}

// Creates the temporary file beside the target, exclusively, under a random
// name. 0, or the errno of the failure (EEXIST when every name tried was
// taken).
int createTemporary(int dirFd, const std::string& leaf, mode_t mode, FileDescriptor& fd, std::string& temporary) {
    std::random_device random;
    int openError = EEXIST;
    for (int attempt = 0; attempt < 16 && openError == EEXIST; ++attempt) {
        std::string digits = std::to_string(random() % 1000000);
        digits.insert(0, static_cast<size_t>(kTemporaryDigits) - digits.size(), '0');
        temporary = leaf + std::string(kTemporaryMark) + digits;
        fd.reset(::openat(dirFd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (fd.get() < 0) {
            openError = errno;
            continue;
        }
        // Held until the rename: another writer's clean-up leaves it alone.
        // A host without locks is no reason not to write.
        ::flock(fd.get(), LOCK_EX);
        struct stat mine;
        if (::fstat(fd.get(), &mine) == 0 && mine.st_nlink == 0) {
            // Another writer's clean-up took it between creation and lock.
            fd.reset();
            openError = EEXIST;
            continue;
        }
        return 0;
    }
    return openError;
}

}  // namespace

int DosFileSystem::replaceHostFile(std::string target, std::span<const uint8_t> bytes, bool keepOldTail,
                                   const DosFileExpectation* expected) {
    newFileRefused_ = false;
    struct stat st;
    bool existed = false;
    if (int error = checkReplaceTarget(target, st, existed)) return error;
    const auto [dir, leaf] = splitHostPath(target);

    if (int fault = injectedFault()) {
        newFileRefused_ = true;
        return fault;
    }
    // Names relative to the directory: a temporary name a little longer than
    // the target's still fits the host's path limit.
    const FileDescriptor dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.get() < 0) return dos::fromErrno(errno);
    removeStaleTemporaries(dirFd.get(), leaf);

    FileDescriptor oldFd;
    off_t oldSize = 0;
    if (existed && keepOldTail) {
        oldFd.reset(::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat now;
        if (oldFd.get() < 0 || ::fstat(oldFd.get(), &now) != 0) return dos::fromErrno(errno);
        oldSize = now.st_size;
    }

    FileDescriptor fd;
    std::string temporary;
    if (int openError = createTemporary(dirFd.get(), leaf, existed ? (st.st_mode & 0777) : 0666, fd, temporary)) {
        newFileRefused_ = openError != EEXIST;
        return openError == EEXIST ? dos::kFileAlreadyExists : dos::fromErrno(openError);
    }
    int error = fillTemporary(fd.get(), existed ? &st : nullptr, bytes, oldFd.get(), oldSize);
    if (error == 0) error = injectedFault();
    if (error == 0 && beforeRename_) beforeRename_();
    // The last look before the rename: what another program wrote during
    // this write is kept, not undone.
    if (error == 0 && expected && !stillAsExpected(dirFd.get(), leaf, *expected)) error = dos::kFileChanged;
    if (error == 0 && ::renameat(dirFd.get(), temporary.c_str(), dirFd.get(), leaf.c_str()) != 0) {
        error = dos::fromErrno(errno);
    }
    if (error != 0) {
        ::unlinkat(dirFd.get(), temporary.c_str(), 0);
        return error;
    }
    // The data reached the disk with the flush; a late close error cannot
    // undo the rename.
    fd.reset();
    // The rename itself must reach the disk before the write counts as done.
    ::fsync(dirFd.get());
    return 0;
}

int DosFileSystem::fillTemporary(int fd, const struct stat* old, std::span<const uint8_t> bytes, int oldFd,
                                 int64_t oldSize) {
    if (old != nullptr) {
        // Same owner and group where the host allows it (the group matters on
        // shared directories), then exactly the old permission bits.
        if (::fchown(fd, old->st_uid, old->st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), old->st_gid) != 0) {
            // Not permitted: the file keeps the writer's owner and group.
        }
        if (::fchmod(fd, old->st_mode & 07777) != 0) return dos::fromErrno(errno);
    }
    for (size_t done = 0; done < bytes.size();) {
        if (int fault = injectedFault()) return fault;
        const size_t chunk = std::min(bytes.size() - done, kChunk);
        if (int error = writeAt(fd, bytes.data() + done, chunk, static_cast<off_t>(done))) {
            return dos::fromErrno(error);
        }
        done += chunk;
    }
    if (oldFd >= 0 && oldSize > static_cast<int64_t>(bytes.size())) {
        if (int error = copyOldTail(fd, oldFd, static_cast<int64_t>(bytes.size()), oldSize)) return error;
    }
    if (int fault = injectedFault()) return fault;
    if (::fsync(fd) != 0) return dos::fromErrno(errno);
    return 0;
}

int DosFileSystem::copyOldTail(int fd, int oldFd, int64_t from, int64_t oldSize) {
    // Chunk by chunk; zero chunks are skipped so that a sparse file stays
    // sparse, and the length is set at the end.
    std::vector<uint8_t> buffer(kChunk);
    off_t at = static_cast<off_t>(from);
    while (at < oldSize) {
        if (int fault = injectedFault()) return fault;
        const size_t want = static_cast<size_t>(std::min<off_t>(oldSize - at, static_cast<off_t>(kChunk)));
        const ssize_t got = ::pread(oldFd, buffer.data(), want, at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return dos::fromErrno(errno);
        if (got == 0) break;  // the old file has shrunk meanwhile
        const size_t n = static_cast<size_t>(got);
        if (!allZero(buffer.data(), n)) {
            if (int error = writeAt(fd, buffer.data(), n, at)) return dos::fromErrno(error);
        }
        at += got;
    }
    if (::ftruncate(fd, at) != 0) return dos::fromErrno(errno);
    return 0;
}

FileReplacement::~FileReplacement() {
    if (fd_ >= 0) {
        ::unlinkat(dirFd_, temporary_.c_str(), 0);
        ::close(fd_);
    }
    if (dirFd_ >= 0) ::close(dirFd_);
}

int FileReplacement::write(std::string_view bytes) {
    if (fd_ < 0) return dos::kBadFileNumber;
    if (int fault = owner_->injectedFault()) return fault;
    if (int error =
            writeAt(fd_, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), static_cast<off_t>(written_)))
        return dos::fromErrno(error);
    written_ += static_cast<int64_t>(bytes.size());
    return 0;
}

int FileReplacement::commit() {
    if (fd_ < 0) return dos::kBadFileNumber;
    if (int fault = owner_->injectedFault()) return fault;
    if (::fsync(fd_) != 0) return dos::fromErrno(errno);
    if (::renameat(dirFd_, temporary_.c_str(), dirFd_, leaf_.c_str()) != 0) return dos::fromErrno(errno);
    // The data reached the disk with the flush; a late close error cannot
    // undo the rename. The rename itself must reach the disk too.
    ::close(fd_);
    fd_ = -1;
    ::fsync(dirFd_);
    return 0;
}

int DosFileSystem::beginHostReplacement(std::string target, std::unique_ptr<FileReplacement>& replacement,
                                        DosLinks links) {
    replacement.reset();
    struct stat st;
    if (links == DosLinks::Refuse && ::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return dos::kLinkRefused;
    bool existed = false;
    if (int error = checkReplaceTarget(target, st, existed)) return error;
    const auto [dir, leaf] = splitHostPath(target);
    FileDescriptor dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.get() < 0) return dos::fromErrno(errno);
    removeStaleTemporaries(dirFd.get(), leaf);
    FileDescriptor fd;
    auto made = std::unique_ptr<FileReplacement>(new FileReplacement());
    if (int openError = createTemporary(dirFd.get(), leaf, existed ? (st.st_mode & 0777) : 0666, fd, made->temporary_))
        return openError == EEXIST ? dos::kFileAlreadyExists : dos::fromErrno(openError);
    // The old file's owner, group and permissions, before any byte.
    if (int error = fillTemporary(fd.get(), existed ? &st : nullptr, {}, -1, 0)) {
        ::unlinkat(dirFd.get(), made->temporary_.c_str(), 0);
        return error;
    }
    made->owner_ = this;
    made->leaf_ = leaf;
    made->fd_ = fd.release();
    made->dirFd_ = dirFd.release();
    replacement = std::move(made);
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
