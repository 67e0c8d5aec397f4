// The compressor on several threads: its blocks join into one raw DEFLATE
// stream that zlib and the installer's own decoder read back, the same bytes
// for every thread count above one however the input is fed, and hardly
// larger than zlib's single stream.
#include "korvpack/raw_deflate.h"

#include <random>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "korvpack/extractor.h"
#include "korvpack_fixture.h"

namespace korvpack_test {
namespace {

using korvpack::DeflateSettings;

constexpr std::size_t BLOCK = 128 * 1024;

// Text of words drawn at random from a few thousand made-up ones:
// compressible about as much as prose, with repeats far apart.
std::string word_text(std::size_t size, unsigned seed) {
  constexpr std::size_t VOCABULARY = 3000;
  std::mt19937 random(seed);
  std::vector<std::string> words(VOCABULARY);
  for (std::string& word : words) {
    const std::size_t letters = 2 + random() % 9;
    for (std::size_t i = 0; i < letters; ++i) word += static_cast<char>('a' + random() % 26);
  }
  std::string text;
  while (text.size() < size) {
    text += words[random() % VOCABULARY];
    text += random() % 12 == 0 ? ".\r\n" : " ";
  }
  text.resize(size);
  return text;
}

TEST(ParallelDeflate, BlocksJoinIntoOneStreamTheSameForEveryThreadCount) {
  const std::size_t sizes[] = {0, 1, BLOCK, BLOCK + 1, 3 * BLOCK, 700000};
  for (const std::size_t size : sizes) {
    const std::string data = word_text(size / 2, 3) + random_bytes(size - size / 2, 4);
    for (const bool best : {false, true}) {
      SCOPED_TRACE(std::to_string(size) + (best ? " bytes, best" : " bytes, zlib"));
      const Bytes two = korvpack::compress_raw(data, DeflateSettings{9, best, 2});
      std::string back;
      ASSERT_TRUE(zlib_inflate(two.data(), two.size(), back));
      EXPECT_TRUE(back == data);
      EXPECT_EQ(korvpack::compress_raw(data, DeflateSettings{9, best, 5}), two);
      if (best) {
        EXPECT_EQ(korvpack::compress_raw(data, DeflateSettings{9, true, 1}), two);
      }
    }
  }
}

TEST(ParallelDeflate, HowTheInputIsFedDoesNotMoveTheBlocks) {
  const std::string data = word_text(5 * BLOCK + 333, 5);
  korvpack::RawDeflater deflater(DeflateSettings{6, false, 3});
  Bytes pieces;
  const korvpack::ChunkSink sink = [&pieces](const unsigned char* bytes, std::size_t size) {
    pieces.insert(pieces.end(), bytes, bytes + size);
    return true;
  };
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  for (std::size_t at = 0; at < data.size(); at += 1000) {
    ASSERT_TRUE(
        deflater.feed(bytes + at, std::min<std::size_t>(1000, data.size() - at), false, sink));
  }
  ASSERT_TRUE(deflater.feed(nullptr, 0, true, sink));
  EXPECT_EQ(pieces, korvpack::compress_raw(data, DeflateSettings{6, false, 3}));
}

// Each block starts from the 32 KiB before it: without that dictionary the
// stream of this text would be several per cent larger.
TEST(ParallelDeflate, NoMoreThanATenthOfAPerCentLargerThanOneStream) {
  const std::string data = word_text(40 * BLOCK, 6);
  const double single = static_cast<double>(korvpack::compress_raw(data, 9).size());
  const double parallel =
      static_cast<double>(korvpack::compress_raw(data, DeflateSettings{9, false, 4}).size());
  EXPECT_LE(parallel, single * 1.001) << parallel / single;
}

TEST_F(KorvpackTest, ParallelInstallerExtractsWithTheInstallersDecoder) {
  const std::string text = word_text(6 * BLOCK + 17, 7);
  const std::string binary = random_bytes(2 * BLOCK + 5, 8);
  for (const bool best : {false, true}) {
    SCOPED_TRACE(best ? "best" : "zlib");
    korvpack::PackManifest manifest = sample_manifest();
    manifest.files.push_back(korvpack::file_from_contents("TEXT.TXT", 'T', "Text", text, 1));
    manifest.files.push_back(korvpack::file_from_contents("DATA.BIN", 'D', "Data", binary, 1));
    korvpack::BuildOptions options = stub_options();
    options.threads = 3;
    options.best = best;
    const fs::path installer = dir / "parallel.exe";
    const korvpack::BuildReport report = korvpack::build_installer(manifest, options, installer);
    ASSERT_TRUE(report.ok()) << report.error;
    std::ostringstream lines;
    const korvpack::ExtractSummary summary =
        korvpack::extract_installer(installer, dir / "out", lines);
    EXPECT_EQ(summary.failed, 0) << lines.str();
    EXPECT_EQ(read_text(dir / "out" / "TEXT.TXT"), text);
    EXPECT_EQ(read_text(dir / "out" / "DATA.BIN"), binary);
  }
}

}  // namespace
}  // namespace korvpack_test
