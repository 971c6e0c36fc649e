// DOS files on a Linux host: DOS names are translated to host paths (drive
// letters, backslashes, case-insensitive matching) and host errors come back
// as DOS error numbers.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct stat;  // the host's file status, for the replace steps

namespace qlp {

class DosFileSystem;

// An open file. Every operation returns 0 or a DOS error number.
class DosFile {
public:
    DosFile(DosFileSystem& owner, int fd, std::string hostPath);
    ~DosFile();
    DosFile(const DosFile&) = delete;
    DosFile& operator=(const DosFile&) = delete;

    int seek(int64_t position);
    int64_t position() const { return position_; }
    int64_t size() const;
    // Reads up to count bytes at the current position; got tells how many.
    int read(void* buffer, size_t count, size_t& got);
    int write(const void* buffer, size_t count);
    int close();
    const std::string& hostPath() const { return hostPath_; }
    // True when this open made the file (it did not exist before).
    bool created() const { return created_; }
    void markCreated() { created_ = true; }
    // Every write reports this DOS error (a file opened for reading only
    // because the host refused write access).
    void refuseWrites(int dosError) { writeRefusal_ = dosError; }

private:
    DosFileSystem& owner_;
    int fd_;
    int writeRefusal_ = 0;
    bool created_ = false;
    int64_t position_ = 0;
    std::string hostPath_;
};

// A file replaced as DosFileSystem::replaceHostFile replaces it, with the new
// content written piece by piece: the pieces go to the temporary file beside
// the target, and commit flushes it and renames it over the target. Ended
// without a commit, the temporary file goes and the target is unchanged.
class FileReplacement {
public:
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    // Appends; 0 or a DOS error.
    int write(std::string_view bytes);
    // 0 or a DOS error (the target is then unchanged).
    int commit();

private:
    friend class DosFileSystem;
    FileReplacement() = default;
    DosFileSystem* owner_ = nullptr;
    int dirFd_ = -1;
    int fd_ = -1;
    int64_t written_ = 0;
    std::string temporary_;
    std::string leaf_;
};

// An advisory lock on a file, held for as long as the object lives (and
// given up by the host when the process ends, however it ends): on its
// folder, which no replace of the file renames away, and on the file itself,
// as earlier versions of this program lock it.
class DosFileLock {
public:
    DosFileLock(int folderFd, int fileFd) : folderFd_(folderFd), fileFd_(fileFd) {}
    ~DosFileLock();
    DosFileLock(const DosFileLock&) = delete;
    DosFileLock& operator=(const DosFileLock&) = delete;

private:
    int folderFd_;
    int fileFd_;
};

enum class DosLockResult {
    Held,         // the lock is ours
    InUse,        // another holder has it, in this process or another
    NotLockable,  // no lock to be had (missing file, a host without locks)
};

enum class DosOpenMode {
    Binary,  // read and write, created when missing, never truncated
    Input,   // read only; the file must exist
    Output,  // write only; created or emptied
    Append,  // write at the end; created when missing
};

// Whether an open follows a symbolic link in the last component of the name.
enum class DosLinks {
    Follow,
    Refuse,  // a link is refused (DOS 64), and no file is made through one
};

// What a name stands for on the host (links followed).
enum class DosEntryKind {
    Missing,  // nothing there, or a link that leads nowhere
    File,     // a regular file
    Directory,
    Device,  // a pipe, socket or device
    Other,   // an entry that cannot be looked at (a loop of links, no access)
};

// What a file must still hold for a replacement to go ahead: whether it is
// there, its first bytes and its length, as its reader saw them.
struct DosFileExpectation {
    bool present = false;
    std::span<const uint8_t> start;
    int64_t size = 0;
};

class DosFileSystem {
public:
    // Drive X maps to a host directory; unmapped drives resolve to the
    // current directory.
    void mapDrive(char letter, std::string hostDirectory);

    // The host path a DOS name stands for: drive letter resolved, backslashes
    // turned into slashes, and each existing component matched without
    // regard to letter case. Components that do not exist keep their spelling.
    std::string hostPath(std::string_view dosName) const;

    // Opens without waiting: a pipe or device never holds the program up.
    // Binary and Input opens take only regular files; Output and Append also
    // take a device or a pipe that has a reader. Anything else is refused
    // with 75 (path/file access error) and nothing is created.
    int open(std::string_view dosName, DosOpenMode mode, std::unique_ptr<DosFile>& file,
             DosLinks links = DosLinks::Follow);
    // The same for a file named by a host path, taken as it stands (the
    // command-line tools name files the way the shell does).
    int openHost(const std::string& hostPath, DosOpenMode mode, std::unique_ptr<DosFile>& file,
                 DosLinks links = DosLinks::Follow);
    DosEntryKind entryKind(std::string_view dosName) const;
    // Takes an advisory lock on a file without waiting, for a reader that
    // will write it back and for every writer that replaces it: on its
    // folder (nothing is made there) and on the file itself when it exists.
    // Each is exclusive where the file may be written (or made), else shared,
    // which still keeps a writer out. Locks of other holders are seen whether
    // they are in this process or another (the folder's flock and the file's
    // open file description lock both belong to the open, not the process);
    // the file's also over a network drive whose host passes them on. Not
    // counted as a low-level operation.
    DosLockResult lockFile(std::string_view dosName, std::unique_ptr<DosFileLock>& lock);
    // The same for a file named by a host path.
    DosLockResult lockHostFile(const std::string& hostPath, std::unique_ptr<DosFileLock>& lock);
    int remove(std::string_view dosName);
    bool exists(std::string_view dosName) const;
    // True when at least one normal file (not hidden, not a directory) matches
    // the pattern; "*" and "?" in the last component.
    bool findFirst(std::string_view pattern) const;

    // Replaces the whole content of a file so that at every moment the file
    // holds either its old bytes or the new ones: the new content is written
    // to a temporary file beside it (created exclusively, same owner, group
    // and permissions where the host allows), flushed and renamed over the
    // original. A link is followed and the file it names replaced. A file
    // that may not be written is refused with the error a write in place
    // would give. With keepOldTail the old file's bytes past the new ones
    // follow them unchanged (copied in chunks; holes stay holes). Temporary
    // files that earlier interrupted writes of the same file left behind
    // are removed first, unless a live writer still holds them. Counts as
    // low-level operations: the creation, each 64 KiB chunk written or
    // copied, the flush and the rename. With expected, the target is compared
    // with it right before the rename (not counted as an operation): when it
    // differs, the new file is dropped and dos::kFileChanged returned.
    int replaceContents(std::string_view dosName, std::span<const uint8_t> bytes, bool keepOldTail = false,
                        const DosFileExpectation* expected = nullptr);
    int replaceHostFile(std::string hostPath, std::span<const uint8_t> bytes, bool keepOldTail = false,
                        const DosFileExpectation* expected = nullptr);
    // The same replacement, of a file named by a host path, written piece by
    // piece (keepOldTail false); 0 or a DOS error. With DosLinks::Refuse a
    // link at the name is refused with dos::kLinkRefused.
    int beginHostReplacement(std::string hostPath, std::unique_ptr<FileReplacement>& replacement,
                             DosLinks links = DosLinks::Follow);
    // True when the last replaceContents or replaceHostFile failed because
    // the temporary file could not be made beside the target (its folder
    // would not take it): the target itself was writable and is unchanged.
    bool newFileRefused() const { return newFileRefused_; }

    // Reads at most limit bytes from the start of a file; size, when given,
    // receives the file's whole length. 0 or a DOS error.
    int readStart(std::string_view dosName, size_t limit, std::vector<uint8_t>& bytes, int64_t* size = nullptr);
    // The same for a file named by a host path.
    int readHostStart(const std::string& hostPath, size_t limit, std::vector<uint8_t>& bytes, int64_t* size = nullptr);

    // The host folder of the files installed with the program (its help
    // files); empty when there is none.
    void setInstalledDataDirectory(std::string hostDirectory) { installedData_ = std::move(hostDirectory); }
    const std::string& installedDataDirectory() const { return installedData_; }
    // Opens one of those files for reading, by its plain name matched without
    // regard to case; 0 or a DOS error (53 when it is not there, 75 when it
    // is no regular file).
    int openInstalled(std::string_view name, std::unique_ptr<DosFile>& file);

    // Free bytes of a drive (0 = current, 1 = A:, ...); negative when the
    // drive is not there.
    double freeBytes(int drive) const;

    // Tests: make the n-th low-level operation from now (1 = the next one)
    // fail with the given DOS error. 0 switches the fault off.
    void failOperation(int n, int dosError);
    // Counts one low-level operation; returns the injected error or 0.
    int injectedFault();
    // Tests: runs in every replaceContents and replaceHostFile once the new
    // file is complete, before its last look at the target and its rename
    // (a slow disk, or what another writer does meanwhile).
    void setBeforeRename(std::function<void()> hook) { beforeRename_ = std::move(hook); }

private:
    std::string driveRoot(char letter) const;
    // The steps of a replace that count as low-level operations: the new
    // bytes and the old tail written into the temporary file, then the flush.
    int fillTemporary(int fd, const struct stat* old, std::span<const uint8_t> bytes, int oldFd, int64_t oldSize);
    int copyOldTail(int fd, int oldFd, int64_t from, int64_t oldSize);
    std::map<char, std::string> drives_;
    int faultCountdown_ = 0;
    int faultError_ = 0;
    std::string installedData_;
    bool newFileRefused_ = false;
    std::function<void()> beforeRename_;
};

}  // namespace qlp
