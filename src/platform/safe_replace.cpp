// The safe replace of a file: the new content goes into a temporary file
// beside it, which is flushed and renamed over the original, so that the
// file holds either its old bytes or the new ones at every moment.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <utility>

#include "platform/dos_error.h"
#include "platform/dos_files.h"

namespace qlp {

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

}  // namespace qlp
