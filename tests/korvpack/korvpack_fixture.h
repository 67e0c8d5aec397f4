// Shared pieces of the korvpack tests: a temporary folder with a small
// product in it, host file helpers, zlib as the control, and running the
// korvpack program.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "korvpack/commands.h"
#include "korvpack/installer_writer.h"
#include "korvpack/pack_manifest.h"
#include "korvpack/records.h"
#include "support/host_file.h"
#include "support/random_bytes.h"

namespace korvpack_test {

namespace fs = std::filesystem;
using korvpack::Bytes;

using korvi_test::read_host_bytes;
std::string read_text(const fs::path& path);
std::string as_text(const Bytes& bytes);
using korvi_test::random_bytes;

// The whole raw DEFLATE stream inflated by zlib; false when zlib refuses it
// or it does not end exactly at the end of `packed`.
bool zlib_inflate(const unsigned char* packed, std::size_t size, std::string& out);

struct ProgramRun {
  int exitCode = -1;
  std::string output;  // standard output and standard error together
};
// Runs the korvpack program with `args` (each quoted for the shell).
ProgramRun run_korvpack(const std::vector<std::string>& args);

// A command run in this process, its two outputs apart.
struct InProcess {
  korvpack::ExitStatus status;
  std::string out;
  std::string err;
};
InProcess run_in_process(const std::vector<std::string>& args);

class KorvpackTest : public ::testing::Test {
 protected:
  KorvpackTest();
  ~KorvpackTest() override;

  fs::path dir;  // removed with everything in it at the end

  fs::path write(const std::string& name, const std::string& contents) const;
  // A product of three files written to `dir`, with in-memory texts.
  korvpack::PackManifest sample_manifest() const;
  korvpack::BuildOptions stub_options() const;
};

}  // namespace korvpack_test
