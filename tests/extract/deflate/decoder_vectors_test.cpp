// The conformance vectors of tests/data/inflate (see its README): every
// stream decoded whole, and again with one byte per read, under an output
// limit; the result must be the expected one and, on success, the output.
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "extract/deflate/decoder_harness.h"

namespace korvi::deflate::testing {
namespace {

// Far above any vector's output, far below what a runaway stream makes.
constexpr std::size_t VECTOR_OUTPUT_LIMIT = std::size_t{8} << 20;
// Output beyond this prefix is compared only by length and, where the vector has one, by hash.
constexpr std::size_t HEX_PREFIX_BYTES = 256;

nlohmann::json load_vectors() {
  // KORVI_SOURCE_DIR has to be a string from the build. If the file cannot be opened, parse throws
  // instead of giving an empty list.
  std::ifstream file(std::string(KORVI_SOURCE_DIR) + "/tests/data/inflate/vectors.json");
  return nlohmann::json::parse(file);
}

std::string to_hex(const unsigned char* bytes, std::size_t count) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string hex;
  for (std::size_t i = 0; i < count; ++i) {
    // The high half comes first and the letters are lower case, 0x3A giving "3a"; the vectors are
    // compared as exact text and must be written the same way.
    hex += DIGITS[bytes[i] >> 4];
    hex += DIGITS[bytes[i] & 0xF];
  }
  return hex;
}

std::string sha256_hex(const std::vector<unsigned char>& bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(bytes.data(), bytes.size(), digest);
  return to_hex(digest, sizeof digest);
}

// A failed ASSERT leaves only this function, so the caller still goes on to the other read size
// and the remaining vectors.
void check_vector(const nlohmann::json& vector, std::int32_t readChunk) {
  const auto& expect = vector["expect"];
  const std::vector<unsigned char> stream = from_hex(vector["hex"].get<std::string>());
  // Catches hex text that was cut short, including an odd digit that from_hex would drop silently.
  ASSERT_EQ(stream.size(), vector["length"].get<std::size_t>());
  DecodeOptions options;
  options.readChunk = readChunk;
  options.outputLimit = VECTOR_OUTPUT_LIMIT;
  const DecodeRun run = decode_all(stream, options);
  // This has to come before the result is looked at: the limit's own value is not 0, so a runaway
  // stream would otherwise pass as a properly rejected one.
  ASSERT_FALSE(run.limitHit) << "the decoder did not stop on its own";
  // A string in place of a number accepts any result but 0.
  if (expect["result"].is_string()) {
    EXPECT_NE(run.result, 0) << expect["why"];
    return;
  }
  ASSERT_EQ(run.result, expect["result"].get<std::int32_t>()) << expect["why"];
  if (run.result != 0) {
    return;
  }
  ASSERT_EQ(run.output.size(), expect["output_len"].get<std::size_t>());
  const std::size_t prefix = std::min(run.output.size(), HEX_PREFIX_BYTES);
  EXPECT_EQ(to_hex(run.output.data(), prefix), expect["output_hex"].get<std::string>());
  if (expect.contains("output_sha256")) {
    EXPECT_EQ(sha256_hex(run.output), expect["output_sha256"].get<std::string>());
  }
}

TEST(DecoderVectors, AllVectorsWholeAndOneBytePerRead) {
  const nlohmann::json vectors = load_vectors();
  // An empty list would otherwise pass without a single check.
  ASSERT_FALSE(vectors.empty());
  for (const auto& vector : vectors) {
    for (const std::int32_t chunk : {INPUT_BUFFER_SIZE, 1}) {
      SCOPED_TRACE(vector["name"].get<std::string>() + " (" + vector["group"].get<std::string>() +
                   "), bytes per read " + std::to_string(chunk) + ", hex " +
                   vector["hex"].get<std::string>().substr(0, 80));
      check_vector(vector, chunk);
    }
  }
}

}  // namespace
}  // namespace korvi::deflate::testing
