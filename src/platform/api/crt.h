// The C library's file calls as the platform has them, on the platform's
// paths (drive letters, both separators, case-insensitive lookup), through
// the stand-in's path view. Streams are ordinary C streams.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// The host's C library defines some of the names below as macros (through
// <sys/stat.h>, which test frameworks include); the platform's names win in
// a file that includes this header after such a host header.
#undef S_IFCHR
#undef S_IFDIR
#undef S_IFREG
#undef st_atime
#undef st_mtime

namespace crt {

// Opens a binary stream: "rb" reads an existing file, "wb" creates the file
// or empties an existing one. Null when the path names nothing usable.
std::FILE* fopen(const char* path, const char* mode);
int fclose(std::FILE* stream);
// Answer the number of items transferred.
std::size_t fread(void* buffer, std::size_t size, std::size_t count, std::FILE* stream);
std::size_t fwrite(const void* buffer, std::size_t size, std::size_t count, std::FILE* stream);
// origin SEEK_SET, SEEK_CUR or SEEK_END; 0 on success.
int fseek(std::FILE* stream, long offset, int origin);
long ftell(std::FILE* stream);

inline constexpr unsigned short S_IFCHR = 0x2000;
inline constexpr unsigned short S_IFDIR = 0x4000;
inline constexpr unsigned short S_IFREG = 0x8000;

struct Stat {
  unsigned short st_mode;
  long st_size;
  long st_mtime;
  long st_atime;
};

// -1 when nothing exists at the path; otherwise 0 and the mode.
int stat(const char* path, Stat* status);
// 0 when the directory was created; -1 otherwise, also when it exists.
int mkdir(const char* path);

struct utimbuf {
  long actime;   // access time, seconds since 1970-01-01 00:00:00 UTC
  long modtime;  // modification time, the same scale
};
// Sets a file's access and modification times; 0 on success, -1 otherwise.
int utime(const char* path, const utimbuf* times);

// The error number of the last call that failed (the C library's errno),
// and its text as a line for a person names it: "permission denied".
int error_number();
std::string error_text(int error);

}  // namespace crt
