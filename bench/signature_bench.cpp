// The stand-in's signature check of an installer file (BLAKE2b-512 of every
// byte but the signature area and the trailer, then Ed25519) against the
// b2sum program on the same file, against the self-check's CRC-16 alone,
// and the signature check with the CRC riding on its one read, as a check
// of both could run. The page cache is warm for all of them.
//
// The file is KORVI_CHECK_INSTALLER (bench/run builds one of 200 MiB); it is
// copied and signed with a new key in the temporary folder. Without it, a
// product of 64 MiB of random bytes is packed behind the installer program.
#include <benchmark/benchmark.h>

#include <sodium.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/crc16.h"
#include "korvpack/installer_signing.h"
#include "korvpack/installer_writer.h"
#include "korvpack/pack_manifest.h"
#include "platform/host/installer_signature.h"

namespace {

namespace fs = std::filesystem;
namespace sig = korvi::platform::signature;

constexpr std::size_t READ_BLOCK = 1 << 20;
constexpr std::size_t SYNTHETIC_BYTES = 64u << 20;
constexpr std::uint64_t TRAILER_BYTES = 50;

struct Signed {
  fs::path file;
  sig::PublicKey key;
  std::uint64_t length = 0;
  std::uint64_t areaAt = 0;
};

struct Closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, Closer>;

fs::path unsigned_installer(const fs::path& folder) {
  if (const char* given = std::getenv("KORVI_CHECK_INSTALLER")) {
    const fs::path copy = folder / "installer.exe";
    fs::copy_file(given, copy, fs::copy_options::overwrite_existing);
    return copy;
  }
  std::fprintf(stderr, "signature_bench: KORVI_CHECK_INSTALLER not set; packing 64 MiB\n");
  std::string bytes(SYNTHETIC_BYTES, '\0');
  randombytes_buf(bytes.data(), bytes.size());
  korvpack::PackManifest manifest;
  manifest.title = "Bench";
  manifest.intro = "Bench\r\n";
  manifest.licence = "Bench\r\n";
  manifest.defaultDir = "\\BENCH";
  manifest.files.push_back(korvpack::file_from_contents("DATA.DAT", 'U', "", bytes, 0));
  korvpack::BuildOptions options;
  options.stubPath = KORVINST_PATH;
  options.level = 0;
  const fs::path out = folder / "installer.exe";
  korvpack::build_installer(manifest, options, out);
  return out;
}

const Signed& signed_installer() {
  static const Signed prepared = [] {
    if (sodium_init() < 0) std::abort();
    const fs::path folder = fs::temp_directory_path() / "korvi-signature-bench";
    fs::remove_all(folder);
    fs::create_directories(folder);
    Signed result;
    result.file = unsigned_installer(folder);
    std::string keyId;
    if (korvpack::write_key_pair((folder / "bench").string(), keyId)) std::abort();
    const korvpack::SignResult signature =
        korvpack::sign_installer({result.file, folder / "bench.key", false, 0});
    if (!signature.error.empty()) {
      std::fprintf(stderr, "signature_bench: %s\n", signature.error.c_str());
      std::abort();
    }
    result.key = *sig::read_public_key_file((folder / "bench.pub").string());
    File file(std::fopen(result.file.c_str(), "rb"));
    result.areaAt = *sig::find_area(file.get());
    result.length = fs::file_size(result.file);
    return result;
  }();
  return prepared;
}

bool check_signature(const Signed& s, sig::ByteSink* alongside) {
  File file(std::fopen(s.file.c_str(), "rb"));
  const std::optional<sig::Area> area = sig::read_area(file.get(), s.areaAt);
  bool malformed = false;
  const std::optional<sig::Signature> signature = sig::signature_in(*area, malformed);
  sig::Hash hash{};
  return signature && sig::covered_hash(file.get(), s.length, s.areaAt, hash, alongside) &&
         sig::holds(*signature, hash, s.key);
}

// The self-check's CRC over the bytes in front of the trailer.
class CrcSink final : public sig::ByteSink {
 public:
  explicit CrcSink(std::uint64_t covered) : left_(covered) {}
  void take(const unsigned char* bytes, std::size_t size) override {
    const auto counted = static_cast<std::size_t>(std::min<std::uint64_t>(size, left_));
    crc_ = korvi::update_crc16(table_, crc_, bytes, counted);
    left_ -= counted;
  }
  std::uint16_t crc() const { return crc_; }

 private:
  korvi::Crc16Table table_ = korvi::build_crc16_table();
  std::uint64_t left_;
  std::uint16_t crc_ = 0;
};

void set_bytes(benchmark::State& state, const Signed& s) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.length));
}

void BM_SignatureCheck(benchmark::State& state) {
  const Signed& s = signed_installer();
  for (auto _ : state) {
    if (!check_signature(s, nullptr)) state.SkipWithError("the signature does not hold");
  }
  set_bytes(state, s);
}

void BM_SignatureCheckWithSelfCheckInOneRead(benchmark::State& state) {
  const Signed& s = signed_installer();
  for (auto _ : state) {
    CrcSink crc(s.length - TRAILER_BYTES);
    if (!check_signature(s, &crc)) state.SkipWithError("the signature does not hold");
    benchmark::DoNotOptimize(crc.crc());
  }
  set_bytes(state, s);
}

void BM_SelfCheckCrcAlone(benchmark::State& state) {
  const Signed& s = signed_installer();
  std::vector<unsigned char> block(READ_BLOCK);
  for (auto _ : state) {
    File file(std::fopen(s.file.c_str(), "rb"));
    CrcSink crc(s.length - TRAILER_BYTES);
    std::size_t got = 0;
    while ((got = std::fread(block.data(), 1, block.size(), file.get())) > 0)
      crc.take(block.data(), got);
    benchmark::DoNotOptimize(crc.crc());
  }
  set_bytes(state, s);
}

void BM_B2sumProgram(benchmark::State& state) {
  const Signed& s = signed_installer();
  const std::string command = "b2sum '" + s.file.string() + "' > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("b2sum failed");
  }
  set_bytes(state, s);
}

BENCHMARK(BM_B2sumProgram)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_SignatureCheck)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_SelfCheckCrcAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_SignatureCheckWithSelfCheckInOneRead)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
