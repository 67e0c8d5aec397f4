/*
 * Gives the tests a scratch folder, a small product to pack, two ways to run korvpack, and zlib as
 * a control. KorvpackTest makes the folder when a test starts and removes it at the end;
 * sample_manifest() writes its source files there, and stub_options() supplies a stub held in
 * memory. run_in_process calls the command directly and keeps its outputs apart, while
 * run_korvpack starts the program through the shell.
 */
#include "korvpack_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include <sys/wait.h>
#include <zlib.h>

#include "core/compiler_quirks.h"
#include "support/shell_quote.h"

namespace korvpack_test {

std::string read_text(const fs::path& path) { return as_text(read_host_bytes(path)); }

std::string as_text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

bool zlib_inflate(const unsigned char* packed, std::size_t size, std::string& out) {
  z_stream z{};
  // Negative window bits tell zlib to expect raw DEFLATE, with no header and no checksum.
  if (inflateInit2(&z, -15) != Z_OK) return false;
  z.next_in = const_cast<unsigned char*>(packed);
  z.avail_in = static_cast<uInt>(size);
  out.clear();
  unsigned char chunk[16384];
  int status = Z_OK;
  while (status == Z_OK) {
    z.next_out = chunk;
    z.avail_out = sizeof chunk;
    status = inflate(&z, Z_NO_FLUSH);
    out.append(reinterpret_cast<char*>(chunk), sizeof chunk - z.avail_out);
    if (status == Z_BUF_ERROR && z.avail_in == 0) break;
  }
  // A stream cut short does not reach Z_STREAM_END, and bytes after its end stay in avail_in;
  // either makes the result false.
  const bool complete = status == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  return complete;
}

InProcess run_in_process(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const korvpack::ExitStatus status = korvpack::run_command(args, out, err);
  return {status, out.str(), err.str()};
}

ProgramRun run_korvpack(const std::vector<std::string>& args) {
  std::string command = korvi_test::shell_quote(KORVPACK_PATH);
  KORVI_GCC_FALSE_POSITIVE_BEGIN("-Wrestrict")  // GCC bug 105329: "x" + std::string at -O3
  for (const std::string& arg : args) command += " " + korvi_test::shell_quote(arg);
  KORVI_GCC_FALSE_POSITIVE_END
  command += " 2>&1";
  ProgramRun run;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return run;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0)
    run.output.append(buffer, got);
  // Released first so that the unique_ptr does not close the pipe a second time, and closed by
  // hand because pclose returns the exit status.
  const int status = pclose(pipe.release());
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

KorvpackTest::KorvpackTest() {
  std::string pattern = (fs::temp_directory_path() / "korvpack-test-XXXXXX").string();
  // mkdtemp replaces the X's in the string itself, so it needs a writable buffer. On failure dir
  // is empty, and the destructor then removes nothing.
  dir = mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
}

KorvpackTest::~KorvpackTest() {
  // With an error_code, remove_all reports file system errors there instead of throwing them out
  // of the destructor.
  std::error_code ignored;
  if (!dir.empty()) fs::remove_all(dir, ignored);
}

fs::path KorvpackTest::write(const std::string& name, const std::string& contents) const {
  const fs::path path = dir / name;
  fs::create_directories(path.parent_path());
  // The temporary stream is closed at the end of this statement, so the contents are written out
  // before the path is returned.
  std::ofstream(path, std::ios::binary) << contents;
  return path;
}

korvpack::PackManifest KorvpackTest::sample_manifest() const {
  korvpack::PackManifest manifest;
  manifest.title = "App";
  manifest.intro = "This installs App.\r\n";
  manifest.licence = "Free to use.\r\nNo warranty.\r\n";
  manifest.defaultDir = "\\APPS\\APP";
  manifest.files.push_back(korvpack::file_from_source(
      write("src/app.exe", random_bytes(100000, 7)).string(), "APP.EXE", 'P', "App", 0x40000000));
  manifest.files.push_back(korvpack::file_from_source(
      write("src/readme.txt", "Read me.\r\n").string(), "README.TXT", 'T', "Read me"));
  manifest.files.push_back(
      korvpack::file_from_source(write("src/empty.dat", "").string(), "EMPTY.DAT", 'U', "", 1));
  return manifest;
}

korvpack::BuildOptions KorvpackTest::stub_options() const {
  korvpack::BuildOptions options;
  options.stubBytes = "MZ stub of the installer";
  return options;
}

}  // namespace korvpack_test
