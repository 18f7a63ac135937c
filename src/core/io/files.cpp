#include "core/io/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <random>
#include <vector>

#include "core/encoding/text_input.h"

namespace ht {

namespace {

String ErrnoText(int err) {
  return Utf8ToString(std::strerror(err));
}

String Quoted(StringView name) {
  return u"\"" + String(name) + u"\"";
}

[[noreturn]] void RaiseOpen(StringView name, int err) {
  throw EFOpenError(u"Cannot open file " + Quoted(name) + u". " + ErrnoText(err));
}

[[noreturn]] void RaiseCreate(StringView name, int err) {
  throw EFCreateError(u"Cannot create file " + Quoted(name) + u". " + ErrnoText(err));
}

[[noreturn]] void RaiseWrite(StringView name, int err) {
  throw EWriteError(u"Cannot write file " + Quoted(name) + u". " + ErrnoText(err));
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes the descriptor held and takes NewFd.
  void Reset(int NewFd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = NewFd;
  }
  // Closes now and reports the error of close() (0 when fine).
  int Close() {
    const int r = fd_ >= 0 ? ::close(fd_) : 0;
    fd_ = -1;
    return r == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// Temporary files are named ".<target name>.htsave-<16 hex digits>.tmp" beside the
// target, so that those a killed process left behind are recognised by the next
// save of the same target. Long names are shortened so that the temporary name
// still fits the folder's limit.
constexpr std::string_view kTempMark = ".htsave-";
constexpr std::string_view kTempEnd = ".tmp";
constexpr size_t kTempHex = 16;

std::string TempPrefixFor(const std::filesystem::path& target) {
  return "." + target.filename().string().substr(0, 200) + std::string(kTempMark);
}

std::string TempNameFor(const std::filesystem::path& target) {
  static std::atomic<uint64_t> counter{0};
  thread_local std::mt19937_64 rng(
      std::random_device{}() ^
      uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
  const uint64_t r = rng() ^ (counter.fetch_add(1) << 48);
  char hex[kTempHex + 1];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(r));
  return (target.parent_path() / (TempPrefixFor(target) + hex + std::string(kTempEnd))).string();
}

bool IsTempOf(std::string_view name, std::string_view prefix) {
  if (name.size() != prefix.size() + kTempHex + kTempEnd.size() || !name.starts_with(prefix) ||
      !name.ends_with(kTempEnd))
    return false;
  for (const char c : name.substr(prefix.size(), kTempHex))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// Removes the temporary files of earlier saves of target that were killed before
// they finished. A save in progress holds a lock on its temporary file, so only
// those nobody holds are removed. Best effort: nothing here fails the save.
void RemoveStaleTemps(const std::filesystem::path& dir, const std::filesystem::path& target) {
  const std::string prefix = TempPrefixFor(target);
  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return;
  DIR* d = ::fdopendir(dirFd);
  if (!d) {
    ::close(dirFd);
    return;
  }
  while (const dirent* e = ::readdir(d)) {
    if (!IsTempOf(e->d_name, prefix)) continue;
    Fd fd(::openat(dirFd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0 || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
    struct stat held, named;
    if (::fstat(fd.get(), &held) == 0 && S_ISREG(held.st_mode) &&
        ::fstatat(dirFd, e->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino)
      ::unlinkat(dirFd, e->d_name, 0);
  }
  ::closedir(d);
}

std::atomic<bool> gUnnamedTemps{true};

}  // namespace

StringView LocalFileReference(StringView Url) {
  // (A data URL carries its content, "?" and "#" included.)
  if (Url.size() >= 5 && SameTextAscii(Url.substr(0, 5), u"data:")) return Url;
  return Url.substr(0, std::min(Url.find_first_of(u"?#"), Url.size()));
}

std::filesystem::path FileNameToPath(StringView AFileName) {
  return std::filesystem::path(StringToUtf8(AFileName));
}

std::string LoadFileToRaw(StringView AFileName) {
  return LoadFileToRaw(AFileName, SIZE_MAX);
}

std::string LoadFileToRaw(StringView AFileName, size_t MaxBytes) {
  const std::string path = StringToUtf8(AFileName);
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) RaiseOpen(AFileName, errno);
  return LoadFileFromFd(fd.get(), AFileName, MaxBytes);
}

std::string LoadFileFromFd(int FileFd, StringView AFileName, size_t MaxBytes) {
  struct stat st;
  if (::fstat(FileFd, &st) != 0) RaiseOpen(AFileName, errno);
  if (S_ISDIR(st.st_mode)) RaiseOpen(AFileName, EISDIR);
  std::string data;
  // Sized once from the file's length; files whose length the system does not
  // know (pipes, /proc) are read until their end all the same.
  data.resize(std::min(MaxBytes, S_ISREG(st.st_mode) && st.st_size > 0 ? size_t(st.st_size) : 0));
  size_t got = 0;
  char probe[4096];
  while (got < MaxBytes) {
    // At the length the file had: its end is asked for with a small read, not by doubling
    // (and zeroing) the buffer.
    const bool atSize = got == data.size();
    if (atSize && got == 0) data.resize(std::min(MaxBytes, size_t(4096)));
    char* to = atSize && got > 0 ? probe : data.data() + got;
    const size_t room =
        atSize && got > 0 ? std::min(sizeof probe, MaxBytes - got) : data.size() - got;
    const ssize_t n = ::read(FileFd, to, room);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EReadError(u"Cannot read file " + Quoted(AFileName) + u". " + ErrnoText(errno));
    }
    if (n == 0) break;
    if (to == probe) {
      // The file grew: the bytes read go on and room is made for more.
      data.resize(std::max(got + size_t(n), std::min(MaxBytes, data.size() * 2)));
      std::memcpy(data.data() + got, probe, size_t(n));
    }
    got += size_t(n);
  }
  data.resize(got);
  return data;
}

namespace {

// openat2 as the kernel offers it; -1 with errno ENOSYS where it does not.
int OpenAt2Beneath(int DirFd, const char* Path, int Flags) {
  open_how how{};
  how.flags = uint64_t(Flags);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
  for (;;) {
    const long r = ::syscall(SYS_openat2, DirFd, Path, &how, sizeof how);
    // EAGAIN: the kernel saw a rename race and asks to try again.
    if (r < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return int(r);
  }
}

// ELOOP when Name beneath DirFd is a symbolic link (ENOTDIR and ELOOP are what
// O_NOFOLLOW gives for one), else Err.
int LinkOr(int DirFd, const char* Name, int Err) {
  struct stat st;
  if ((Err == ENOTDIR || Err == ELOOP) && ::fstatat(DirFd, Name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISLNK(st.st_mode))
    return ELOOP;
  return Err;
}

}  // namespace

int OpenBeneath(int DirFd, const std::filesystem::path& Rel, int Flags, bool AllowOpenat2) {
  Flags |= O_CLOEXEC;
  if (Rel.empty() || Rel.has_root_path()) return -EXDEV;
  std::vector<std::string> parts;
  for (const std::filesystem::path& part : Rel) {
    if (part == "..") return -EXDEV;
    if (!part.empty() && part != ".") parts.push_back(part.string());
  }
  if (parts.empty()) return -EISDIR;

  static std::atomic<bool> noOpenat2{false};
  if (AllowOpenat2 && !noOpenat2.load(std::memory_order_relaxed)) {
    const int fd = OpenAt2Beneath(DirFd, Rel.c_str(), Flags);
    if (fd >= 0) return fd;
    if (errno != ENOSYS) return -errno;
    noOpenat2.store(true, std::memory_order_relaxed);
  }
  // One folder at a time, each opened without following a link, so that nothing
  // swapped in between can lead elsewhere.
  int cur = DirFd;
  Fd held(-1);
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    const int next = ::openat(cur, parts[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) return -LinkOr(cur, parts[i].c_str(), errno);
    held.Reset(next);
    cur = next;
  }
  const int fd = ::openat(cur, parts.back().c_str(), Flags | O_NOFOLLOW);
  if (fd < 0) return -LinkOr(cur, parts.back().c_str(), errno);
  return fd;
}

String DecodeFileText(std::string_view bytes) {
  // Text files saved as UTF-16 little-endian often have no mark.
  TTextDecodeRules rules;
  rules.Utf16LEWhenSecondByteZero = true;
  return DecodeTextBytes(bytes, rules);
}

String LoadFileToStr(StringView AFileName) {
  return DecodeFileText(LoadFileToRaw(AFileName));
}

void SetAtomicSaveUnnamedTemp(bool Allow) {
  gUnnamedTemps = Allow;
}

void SaveBytesAtomically(StringView AFileName, std::string_view bytes) {
  SaveBytesAtomically(AFileName, std::span<const std::string_view>(&bytes, 1));
}

void SaveBytesAtomically(StringView AFileName, std::span<const std::string_view> Parts) {
  namespace fs = std::filesystem;
  fs::path target = FileNameToPath(AFileName);
  std::error_code ec;
  // Replace what a symbolic link points to, not the link.
  if (fs::is_symlink(fs::symlink_status(target, ec))) {
    fs::path resolved = fs::weakly_canonical(target, ec);
    if (!ec) target = resolved;
  }
  if (target.filename().empty()) RaiseCreate(AFileName, EISDIR);
  const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();

  struct stat old;
  const bool hadOld = ::stat(target.c_str(), &old) == 0;
  if (hadOld && S_ISDIR(old.st_mode)) RaiseCreate(AFileName, EISDIR);
  RemoveStaleTemps(dir, target);

  // The bytes go into an unnamed file (O_TMPFILE) where the file system has them: a
  // process killed before the end leaves nothing behind. Otherwise into a named
  // temporary file, locked while in use so that no other save takes it for stale.
  int fdNum = -1;
  // An unnamed file is linked in through /proc, so both must be there.
  static const bool procFds = ::access("/proc/self/fd", X_OK) == 0;
  if (gUnnamedTemps && procFds) {
    fdNum = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fdNum < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
      RaiseCreate(AFileName, errno);
  }
  const bool unnamed = fdNum >= 0;
  std::string temp;
  for (int attempt = 0; attempt < 16 && fdNum < 0; ++attempt) {
    temp = TempNameFor(target);
    fdNum = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fdNum < 0) {
      if (errno != EEXIST) RaiseCreate(AFileName, errno);
      continue;
    }
    // Another save may have taken it for stale between the open and the lock.
    struct stat held, named;
    if (::flock(fdNum, LOCK_EX) != 0 || ::fstat(fdNum, &held) != 0 ||
        ::stat(temp.c_str(), &named) != 0 || held.st_ino != named.st_ino ||
        held.st_dev != named.st_dev) {
      ::close(fdNum);
      fdNum = -1;
    }
  }
  if (fdNum < 0) RaiseCreate(AFileName, EEXIST);
  Fd fd(fdNum);

  auto fail = [&](int err) {
    fd.Close();
    if (!temp.empty()) ::unlink(temp.c_str());
    RaiseWrite(AFileName, err);
  };

  if (hadOld) {
    // Keep the old file's permission bits, and its owner and group where we may.
    if (::fchmod(fd.get(), old.st_mode & 07777) != 0) fail(errno);
    if (::fchown(fd.get(), old.st_uid, old.st_gid) != 0 &&
        ::fchown(fd.get(), uid_t(-1), old.st_gid) != 0) {
      // Not ours to give away: the new file stays ours.
    }
  }
  for (const std::string_view part : Parts) {
    size_t done = 0;
    while (done < part.size()) {
      const ssize_t n = ::write(fd.get(), part.data() + done, part.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        fail(errno);
      }
      done += size_t(n);
    }
  }
  if (::fsync(fd.get()) != 0) fail(errno);
  if (unnamed) {
    // Complete: give it a (temporary, locked) name, as linkat cannot replace the
    // target, then rename that over the target.
    if (::flock(fd.get(), LOCK_EX) != 0) fail(errno);
    const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
    int err = EEXIST;
    for (int attempt = 0; attempt < 16 && err == EEXIST; ++attempt) {
      temp = TempNameFor(target);
      err = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0
                ? 0
                : errno;
    }
    if (err != 0) {
      temp.clear();
      fail(err);
    }
  }
  // The lock lives on in a duplicate until the rename is done.
  Fd lock(::dup(fd.get()));
  if (const int err = fd.Close()) fail(err);
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    RaiseWrite(AFileName, err);
  }
  lock.Close();
  // Make the rename itself durable; a folder that cannot be synced is no failure.
  Fd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dirFd.get() >= 0 && ::fsync(dirFd.get()) != 0) {
    // The file itself is complete; only the folder entry may not be on disk yet.
  }
}

void SaveUnicodeToFile(StringView Buffer, StringView AFileName) {
  std::string bytes;
  bytes.resize(2 + Buffer.size() * 2);
  bytes[0] = char(0xFF);
  bytes[1] = char(0xFE);
  for (size_t i = 0; i < Buffer.size(); ++i) {
    bytes[2 + 2 * i] = char(Buffer[i] & 0xFF);
    bytes[3 + 2 * i] = char(Buffer[i] >> 8);
  }
  SaveBytesAtomically(AFileName, bytes);
}

void SaveRawToFile(std::string_view Buffer, StringView AFileName) {
  SaveBytesAtomically(AFileName, Buffer);
}

void SaveAnsiToFile(std::string_view Buffer, StringView AFileName) {
  SaveBytesAtomically(AFileName, Buffer);
}

}  // namespace ht
