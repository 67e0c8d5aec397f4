#include "platform/api/crt.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
// The host's macros of these names would rename the platform's constants
// and record fields (crt.h undoes them only for headers included before it).
#undef S_IFCHR
#undef S_IFDIR
#undef S_IFREG
#undef st_atime
#undef st_mtime

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host/host_reason.h"
#include "platform/harness/fault_injection.h"
#include "platform/files/path_view.h"

namespace crt {
namespace {

// The installer reads its file in 2048-byte blocks: read-ahead pieces of
// 64 KiB keep system calls few. They are the stream's own (read with pread
// at the stream's position): a seek moves the position alone, and a read
// within the last two pieces read costs no system call (the C library's
// seek would ask the system each time, and read a buffer again that it had
// when the reads go to and fro between a file's data and the records). Writes (32768-byte windows)
// go to the file at once, unbuffered, so that a write answers what the file system took, not what a
// buffer took that a full disk would refuse later.
constexpr std::size_t kStreamBufferSize = 65536;
constexpr long kNanosecondsNone = 0;
constexpr int kFailed = -1;
constexpr int kDone = 0;
constexpr int kNoDescriptor = -1;
constexpr mode_t kNewFileMode = 0666;  // less the umask, as fopen makes files

enum class StreamKind { Read, Write };

// One piece of a read stream's file, as last read.
struct ReadPiece {
  std::unique_ptr<char[]> bytes;
  std::uint64_t start = 0;
  std::size_t length = 0;
  bool holds(std::uint64_t at) const { return at >= start && at < start + length; }
};

struct StreamRecord {
  StreamKind kind = StreamKind::Read;
  std::uint64_t bytesWritten = 0;
  // Read streams: the position and two pieces.
  std::uint64_t position = 0;
  std::array<ReadPiece, 2> pieces{};
  std::size_t lastUsed = 0;
};

// Reads up to `bytes` at `position`, retrying an interrupted read; the bytes
// read, fewer at the end of the file (a file read short has ended there: no
// second call to learn it) or on an error.
std::size_t read_at(int descriptor, char* into, std::size_t bytes, std::uint64_t position) {
  while (true) {
    const ssize_t got = ::pread(descriptor, into, bytes, static_cast<off_t>(position));
    if (got < 0 && errno == EINTR) continue;
    return got < 0 ? 0 : static_cast<std::size_t>(got);
  }
}

// The read of a stream's record: from its pieces, the one used less lately
// refilled where needed; a read of a piece's size or more goes to the
// caller's memory at once.
std::size_t read_stream(StreamRecord& record, int descriptor, char* into, std::size_t bytes) {
  std::size_t done = 0;
  while (done < bytes) {
    const std::uint64_t at = record.position;
    const auto found = std::find_if(record.pieces.begin(), record.pieces.end(),
                                    [&](const ReadPiece& piece) { return piece.holds(at); });
    if (found != record.pieces.end()) {
      const std::size_t offset = static_cast<std::size_t>(at - found->start);
      const std::size_t part = std::min(bytes - done, found->length - offset);
      std::memcpy(into + done, found->bytes.get() + offset, part);
      done += part;
      record.position += part;
      record.lastUsed = static_cast<std::size_t>(found - record.pieces.begin());
      continue;
    }
    if (const std::size_t wanted = bytes - done; wanted >= kStreamBufferSize) {
      const std::size_t got = read_at(descriptor, into + done, wanted, at);
      done += got;
      record.position += got;
      if (got < wanted) break;  // the end of the file
      continue;
    }
    // A piece starts at a multiple of its size, so that reads that walk
    // back (the records, read from the end) find it too.
    ReadPiece& refilled = record.pieces[1 - record.lastUsed];
    if (!refilled.bytes) refilled.bytes = std::make_unique<char[]>(kStreamBufferSize);
    refilled.start = at - at % kStreamBufferSize;
    refilled.length = read_at(descriptor, refilled.bytes.get(), kStreamBufferSize, refilled.start);
    record.lastUsed = 1 - record.lastUsed;
    if (!refilled.holds(at)) break;
  }
  return done;
}

// The streams opened here, with their buffers: the process-wide record of the file calls.
struct OpenStreams {
  std::mutex lock;
  std::map<std::FILE*, StreamRecord> streams;
  // The platform path and host path of the last file opened for writing:
  // the time stamp set after the write finds it without a second walk.
  std::string lastWritten;
  std::string lastWrittenHost;
};

OpenStreams& open_streams() {
  static OpenStreams record;
  return record;
}

// The record of a read stream of these calls; null for any other stream. A
// record lives until its stream's fclose, which no other call overlaps.
StreamRecord* read_record(std::FILE* stream) {
  OpenStreams& all = open_streams();
  std::lock_guard guard(all.lock);
  auto found = all.streams.find(stream);
  if (found == all.streams.end() || found->second.kind != StreamKind::Read) return nullptr;
  return &found->second;
}

std::optional<StreamKind> kind_of_mode(const char* mode) {
  if (mode == nullptr) return std::nullopt;
  std::string_view text(mode);
  if (text == "rb") return StreamKind::Read;
  if (text == "wb") return StreamKind::Write;
  return std::nullopt;
}

// The host path of a name inside a drive or share; the roots, servers and
// shares themselves are no files.
std::optional<std::string> entry_host_path(const char* path) {
  if (path == nullptr) return std::nullopt;
  std::optional<path_view::ResolvedPath> resolved = path_view::resolve(path);
  if (!resolved || resolved->level != path_view::PathLevel::Entry) return std::nullopt;
  return resolved->host;
}

bool is_host_directory(const std::string& host) {
  struct ::stat status {};
  return ::stat(host.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

unsigned short platform_mode(mode_t hostMode) {
  if (S_ISREG(hostMode)) return S_IFREG;
  if (S_ISDIR(hostMode)) return S_IFDIR;
  if (S_ISCHR(hostMode)) return S_IFCHR;
  return 0;
}

// Opens the regular file that stands at `host` to empty it; -1 for
// anything else. A link is replaced by a new file. A folder, a pipe, a
// device or a socket is refused without being opened for writing: a pipe
// would block the run for good, a device would take the file's bytes. The
// open is non-blocking and the opened file checked, so that one put there
// in between blocks nothing and is not written either. (O_NONBLOCK does
// nothing to a regular file's writes.)
int open_existing(const std::string& host, int flags) {
  struct ::stat status {};
  if (::lstat(host.c_str(), &status) != 0) return kNoDescriptor;
  if (S_ISLNK(status.st_mode)) {
    if (::unlink(host.c_str()) != 0) return kNoDescriptor;
    return ::open(host.c_str(), flags | O_EXCL, kNewFileMode);
  }
  if (S_ISREG(status.st_mode)) {
    const int descriptor = ::open(host.c_str(), flags | O_TRUNC, kNewFileMode);
    if (descriptor == kNoDescriptor) return kNoDescriptor;
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) return descriptor;
    ::close(descriptor);
  }
  // A folder says so; for the rest, that something other than a file stands there.
  errno = S_ISDIR(status.st_mode) ? EISDIR : EEXIST;
  return kNoDescriptor;
}

// Creates the file at `host` or empties the one there. A symbolic link at
// the name is replaced by the new file, never written through: the platform
// has no links, and one left in a drive must not carry an installed file (or
// its time stamp) out of it. Links among the directories above the name are
// the machine owner's and are followed. Where nothing stands, one call.
std::FILE* open_for_writing(const std::string& host) {
  constexpr int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int descriptor = ::open(host.c_str(), flags | O_EXCL, kNewFileMode);
  if (descriptor == kNoDescriptor && errno == EEXIST) descriptor = open_existing(host, flags);
  if (descriptor == kNoDescriptor) return nullptr;
  std::FILE* stream = ::fdopen(descriptor, "wb");
  if (stream == nullptr) ::close(descriptor);
  return stream;
}

// Writes to the stream's file directly; answers the bytes the file system
// took, fewer when it refused the rest (a full disk).
std::size_t write_through(std::FILE* stream, const void* buffer, std::size_t bytes) {
  const int descriptor = ::fileno(stream);
  const auto* next = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < bytes) {
    const ssize_t put = ::write(descriptor, next + done, bytes - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += static_cast<std::size_t>(put);
  }
  return done;
}

// How many of `bytes` a write stream may still take under KORVI_FAIL=write:BYTES.
std::size_t allowed_bytes(const StreamRecord& record, std::size_t bytes) {
  std::optional<std::uint64_t> limit = fault_injection::write_limit();
  if (!limit) return bytes;
  if (record.bytesWritten >= *limit) return 0;
  return static_cast<std::size_t>(std::min<std::uint64_t>(bytes, *limit - record.bytesWritten));
}

}  // namespace

std::FILE* fopen(const char* path, const char* mode) {
  std::optional<StreamKind> kind = kind_of_mode(mode);
  std::optional<std::string> host = entry_host_path(path);
  if (!kind || !host) {
    errno = EINVAL;
    return nullptr;
  }
  // The platform opens no directory as a file.
  if (*kind == StreamKind::Read && is_host_directory(*host)) {
    errno = EISDIR;
    return nullptr;
  }
  std::FILE* stream =
      *kind == StreamKind::Read ? std::fopen(host->c_str(), "rb") : open_for_writing(*host);
  if (stream == nullptr) return nullptr;
  StreamRecord record;
  record.kind = *kind;
  // The record's pieces do the reading; a write goes through at once.
  std::setvbuf(stream, nullptr, _IONBF, 0);
  OpenStreams& all = open_streams();
  std::lock_guard guard(all.lock);
  all.streams.insert_or_assign(stream, std::move(record));
  if (*kind == StreamKind::Write) {
    all.lastWritten = path;
    all.lastWrittenHost = *host;
  }
  return stream;
}

int fclose(std::FILE* stream) {
  if (stream == nullptr) return EOF;
  // The record (and so the buffer) is taken out first and outlives the stream.
  std::optional<StreamRecord> record;
  {
    OpenStreams& all = open_streams();
    std::lock_guard guard(all.lock);
    auto found = all.streams.find(stream);
    if (found != all.streams.end()) {
      record = std::move(found->second);
      all.streams.erase(found);
    }
  }
  return std::fclose(stream);
}

std::size_t fread(void* buffer, std::size_t size, std::size_t count, std::FILE* stream) {
  if (stream == nullptr || size == 0) return 0;
  StreamRecord* record = read_record(stream);
  if (record == nullptr) return std::fread(buffer, size, count, stream);
  const std::size_t bytes =
      read_stream(*record, ::fileno(stream), static_cast<char*>(buffer), size * count);
  return bytes / size;
}

std::size_t fwrite(const void* buffer, std::size_t size, std::size_t count, std::FILE* stream) {
  if (stream == nullptr || size == 0) return 0;
  OpenStreams& all = open_streams();
  std::lock_guard guard(all.lock);
  auto found = all.streams.find(stream);
  if (found == all.streams.end() || found->second.kind != StreamKind::Write) {
    return std::fwrite(buffer, size, count, stream);
  }
  StreamRecord& record = found->second;
  std::size_t wanted = size * count;
  std::size_t allowed = allowed_bytes(record, wanted);
  std::size_t beforeKill = fault_injection::bytes_before_kill(allowed);
  std::size_t written = write_through(stream, buffer, beforeKill);
  record.bytesWritten += written;
  // The bytes before the kill are in the file, as a killed process's
  // earlier writes are; the rest never happens.
  if (fault_injection::count_written_bytes(written)) fault_injection::kill_process();
  if (allowed < wanted) errno = ENOSPC;  // as a full disk reports it
  return written / size;
}

int fseek(std::FILE* stream, long offset, int origin) {
  if (stream == nullptr) return kFailed;
  StreamRecord* record = read_record(stream);
  if (record == nullptr) return std::fseek(stream, offset, origin);
  std::int64_t base = 0;
  if (origin == SEEK_CUR) {
    base = static_cast<std::int64_t>(record->position);
  } else if (origin == SEEK_END) {
    struct ::stat status {};
    if (::fstat(::fileno(stream), &status) != 0) return kFailed;
    base = status.st_size;
  } else if (origin != SEEK_SET) {
    errno = EINVAL;
    return kFailed;
  }
  const std::int64_t target = base + offset;
  if (target < 0) {
    errno = EINVAL;
    return kFailed;
  }
  record->position = static_cast<std::uint64_t>(target);
  return kDone;
}

long ftell(std::FILE* stream) {
  if (stream == nullptr) return kFailed;
  StreamRecord* record = read_record(stream);
  if (record == nullptr) return std::ftell(stream);
  return static_cast<long>(record->position);
}

int stat(const char* path, Stat* status) {
  if (path == nullptr || status == nullptr) return kFailed;
  if (fault_injection::next_stat_reports_file()) {
    *status = Stat{S_IFREG, 0, 0, 0};
    return kDone;
  }
  std::optional<path_view::ResolvedPath> resolved = path_view::resolve(path);
  // A server is no directory of its own on the platform.
  if (!resolved || resolved->level == path_view::PathLevel::Server) return kFailed;
  struct ::stat host {};
  if (::stat(resolved->host.c_str(), &host) != 0) return kFailed;
  status->st_mode = platform_mode(host.st_mode);
  status->st_size = static_cast<long>(host.st_size);
  status->st_mtime = static_cast<long>(host.st_mtim.tv_sec);
  status->st_atime = static_cast<long>(host.st_atim.tv_sec);
  return kDone;
}

int mkdir(const char* path) {
  std::optional<std::string> host = entry_host_path(path);
  // Drive roots, servers and shares cannot be made.
  if (!host) return kFailed;
  return ::mkdir(host->c_str(), S_IRWXU | S_IRWXG | S_IRWXO) == 0 ? kDone : kFailed;
}

int utime(const char* path, const utimbuf* times) {
  std::optional<std::string> host;
  if (path != nullptr) {
    OpenStreams& all = open_streams();
    std::lock_guard guard(all.lock);
    if (!all.lastWritten.empty() && all.lastWritten == path) host = all.lastWrittenHost;
  }
  if (!host) host = entry_host_path(path);
  if (!host || times == nullptr || fault_injection::next_utime_fails()) return kFailed;
  const timespec both[2] = {{static_cast<time_t>(times->actime), kNanosecondsNone},
                            {static_cast<time_t>(times->modtime), kNanosecondsNone}};
  // A link at the name is not followed, as a write does not follow it.
  return ::utimensat(AT_FDCWD, host->c_str(), both, AT_SYMLINK_NOFOLLOW) == 0 ? kDone : kFailed;
}

int error_number() { return errno; }

std::string error_text(int error) { return korvi::platform::host_reason(error); }

}  // namespace crt
