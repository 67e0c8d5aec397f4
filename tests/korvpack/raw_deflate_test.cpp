// The compressor on several threads: its blocks join into one raw DEFLATE
// stream that zlib and the installer's own decoder read back, the same bytes
// for every thread count above one however the input is fed, and hardly
// larger than zlib's single stream.
#include "korvpack/raw_deflate.h"

#include <random>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "korvpack/extractor.h"
#include "korvpack_fixture.h"

namespace korvpack_test {
namespace {

using korvpack::DeflateSettings;

constexpr std::size_t BLOCK = korvpack::ZLIB_BLOCK_SIZE;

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

// zlib's raw stream of `data` from one deflate call: the reference.
Bytes zlib_in_one_call(const std::string& data, int level) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  Bytes out(deflateBound(&z, static_cast<uLong>(data.size())));
  z.next_in = reinterpret_cast<unsigned char*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  return out;
}

// One thread keeps the stream korvpack always made, however many blocks
// the pipeline cuts it into on its way.
TEST(ParallelDeflate, OneThreadGivesZlibsOwnStream) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, BLOCK, 3 * BLOCK + 7}) {
    const std::string data = word_text(size, 9);
    for (const int level : {1, 9}) {
      SCOPED_TRACE(std::to_string(size) + " bytes, level " + std::to_string(level));
      EXPECT_EQ(korvpack::compress_raw(data, DeflateSettings{level, false, 1}),
                zlib_in_one_call(data, level));
    }
  }
}

TEST(ParallelDeflate, BlocksJoinIntoOneStreamTheSameForEveryThreadCount) {
  constexpr std::size_t BEST = korvpack::BEST_BLOCK_SIZE;
  const struct {
    bool best;
    std::vector<std::size_t> sizes;
  } cases[] = {{false, {0, 1, BLOCK, BLOCK + 1, 3 * BLOCK, 700000}},
               {true, {0, 1, BEST, BEST + 1, 2 * BEST + BEST / 3}}};
  for (const auto& [best, sizes] : cases) {
    for (const std::size_t size : sizes) {
      const std::string data = word_text(size / 2, 3) + random_bytes(size - size / 2, 4);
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
  for (const unsigned threads : {1u, 3u}) {
    SCOPED_TRACE(threads);
    const auto in_pieces = [&data](std::size_t,
                                   const korvpack::SourceBytes& consume) -> korvi::Problem {
      const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
      for (std::size_t at = 0; at < data.size(); at += 1000) {
        if (!consume(bytes + at, std::min<std::size_t>(1000, data.size() - at), false)) {
          return "stopped";
        }
      }
      return consume(nullptr, 0, true) ? korvi::Problem() : korvi::Problem("stopped");
    };
    korvpack::DeflatePipeline pipeline(DeflateSettings{6, false, threads}, 1, in_pieces);
    Bytes pieces;
    ASSERT_EQ(pipeline.take_stream(
                  [&pieces](const unsigned char* bytes, std::size_t size, std::size_t) {
                    pieces.insert(pieces.end(), bytes, bytes + size);
                    return true;
                  },
                  "data"),
              "");
    EXPECT_EQ(pieces, korvpack::compress_raw(data, DeflateSettings{6, false, threads}));
  }
}

// The sources share the threads and the window, yet each stream is the one
// its source would have alone; a source that cannot be read ends the
// sequence with its reader's error.
TEST(ParallelDeflate, SourcesShareOnePipelineYetEachStreamIsItsOwn) {
  const std::vector<std::string> sources = {word_text(3 * BLOCK + 9, 10), "",
                                            random_bytes(BLOCK, 11), word_text(BLOCK / 3, 12)};
  const std::size_t unreadable = 3;
  for (const bool best : {false, true}) {
    for (const unsigned threads : {1u, 4u}) {
      SCOPED_TRACE(std::to_string(threads) + (best ? " threads, best" : " threads, zlib"));
      const DeflateSettings settings{9, best, threads};
      korvpack::DeflatePipeline pipeline(
          settings, sources.size() + 1,
          [&](std::size_t index, const korvpack::SourceBytes& consume) -> korvi::Problem {
            if (index == unreadable) return "cannot be read";
            const std::string& data = sources[index];
            if (consume(reinterpret_cast<const unsigned char*>(data.data()), data.size(), true))
              return {};
            return "stopped";
          });
      for (std::size_t index = 0; index < unreadable; ++index) {
        Bytes stream;
        std::size_t input = 0;
        EXPECT_EQ(pipeline.take_stream(
                      [&](const unsigned char* bytes, std::size_t size, std::size_t read) {
                        stream.insert(stream.end(), bytes, bytes + size);
                        input += read;
                        return true;
                      },
                      "source"),
                  "");
        EXPECT_EQ(stream, korvpack::compress_raw(sources[index], settings)) << index;
        EXPECT_EQ(input, sources[index].size());
      }
      const korvpack::PieceSink ignore = [](const unsigned char*, std::size_t, std::size_t) {
        return true;
      };
      EXPECT_EQ(pipeline.take_stream(ignore, "source"), "cannot be read");
      EXPECT_EQ(pipeline.take_stream(ignore, "source 5"), "source 5: failed");
    }
  }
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
  const std::string text = word_text(korvpack::BEST_BLOCK_SIZE + 6 * BLOCK + 17, 7);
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
    ASSERT_FALSE(report.problem) << report.problem;
    std::ostringstream lines;
    const korvi::Result<korvpack::ExtractSummary> summary =
        korvpack::extract_installer(installer, dir / "out", lines);
    ASSERT_TRUE(summary) << summary.problem();
    EXPECT_EQ(summary->failed, 0) << lines.str();
    EXPECT_EQ(read_text(dir / "out" / "TEXT.TXT"), text);
    EXPECT_EQ(read_text(dir / "out" / "DATA.BIN"), binary);
  }
}

}  // namespace
}  // namespace korvpack_test
