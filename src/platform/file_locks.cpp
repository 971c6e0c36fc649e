// The advisory locks of DosFileSystem::lockFile.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_files.h"

namespace qlp {

namespace {

// The folder a host path names its file in.
std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Locks the whole file without waiting, a write lock where it may be
// written, else a read lock (which still keeps a writer out). -1 when there
// is nothing to lock; InUse when another holder has it.
int lockTheFile(const std::string& path, DosLockResult& result) {
    const int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    short type = F_WRLCK;
    int fd = ::open(path.c_str(), flags | O_RDWR);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) {
        type = F_RDLCK;
        fd = ::open(path.c_str(), flags | O_RDONLY);
    }
    result = DosLockResult::NotLockable;
    if (fd < 0) return -1;
    struct stat st;
    struct flock whole {};
    whole.l_type = type;
    whole.l_whence = SEEK_SET;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    if (::fcntl(fd, F_OFD_SETLK, &whole) != 0) {
        if (errno == EAGAIN || errno == EACCES) result = DosLockResult::InUse;
        ::close(fd);
        return -1;
    }
    result = DosLockResult::Held;
    return fd;
}

// Locks the folder without waiting: exclusive for a holder that may write
// the file (or make it), shared for one that can only read it.
int lockTheFolder(const std::string& path, DosLockResult& result) {
    result = DosLockResult::NotLockable;
    const std::string folder = folderOf(path);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    const bool present = ::access(path.c_str(), F_OK) == 0;
    const bool writer = ::access(present ? path.c_str() : folder.c_str(), W_OK) == 0;
    if (::flock(fd, (writer ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) result = DosLockResult::InUse;
        ::close(fd);
        return -1;
    }
    result = DosLockResult::Held;
    return fd;
}

}  // namespace

DosFileLock::~DosFileLock() {
    if (folderFd_ >= 0) ::close(folderFd_);
    if (fileFd_ >= 0) ::close(fileFd_);
}

DosLockResult DosFileSystem::lockFile(std::string_view dosName, std::unique_ptr<DosFileLock>& lock) {
    lock.reset();
    if (dosName.empty()) return DosLockResult::NotLockable;
    return lockHostFile(hostPath(dosName), lock);
}

DosLockResult DosFileSystem::lockHostFile(const std::string& path, std::unique_ptr<DosFileLock>& lock) {
    lock.reset();
    if (path.empty()) return DosLockResult::NotLockable;
    DosLockResult folder = DosLockResult::NotLockable;
    const int folderFd = lockTheFolder(path, folder);
    if (folder == DosLockResult::InUse) return folder;
    // The file too, as earlier versions of this program lock it; that lock
    // alone goes with the file when a replace renames a new one in.
    DosLockResult file = DosLockResult::NotLockable;
    const int fileFd = lockTheFile(path, file);
    if (file == DosLockResult::InUse) {
        if (folderFd >= 0) ::close(folderFd);
        return file;
    }
    if (folderFd < 0 && fileFd < 0) return DosLockResult::NotLockable;
    lock = std::make_unique<DosFileLock>(folderFd, fileFd);
    return DosLockResult::Held;
}

}  // namespace qlp
