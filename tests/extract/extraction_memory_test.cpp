// A heap that runs out while a file is extracted: the failure line says so
// instead of blaming the packed data, and nothing is opened when the
// decoder's window cannot be had.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/input_buffer.h"
#include "core/process_records.h"
#include "support/dialog_rig.h"
#include "extract/file_extraction.h"
#include "korvpack/raw_deflate.h"
#include "platform/api/crt.h"
#include "ui/failure_line.h"

namespace korvi_test {
namespace {

using korvi::ExtractionFailure;

// Gives `allowed` blocks, then none.
struct CountedHeap {
  // With 1 allowed, call 0 gets a block and every later call gets null. Refused calls count too,
  // so the heap never recovers.
  int allowed = 0;
  int calls = 0;
};

void* counted_allocate(void* context, std::size_t bytes) {
  auto* heap = static_cast<CountedHeap*>(context);
  return heap->calls++ < heap->allowed ? std::malloc(bytes) : nullptr;
}

// A released block does not raise the allowance again; the limit is on requests, not on blocks
// held at once.
void counted_release(void*, void* block) { std::free(block); }

struct MemoryCase {
  const char* what;
  int allowed;  // the window is the first block, each decode table one more
  ExtractionFailure failure;
  bool fileCreated;
  std::vector<std::string> lines;
  std::string failureLine;
};

TEST(ExtractionOutOfMemory, SaysSoAndBlamesNothingElse) {
  std::string text;
  // The number changes from line to line (0, 919, 838 and so on) and repeats only after 1000
  // lines, which keeps the text from being one short repeated phrase.
  for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i * 7919 % 1000) + " of text\r\n";
  const auto packed = korvpack::compress_raw(text);  // dynamic codes: each block builds tables
  const std::string path = "C:\\T\\A.TXT";
  // Without a window the target is never created and no copy line appears. With the window but no
  // table the file already exists, so the list also reports a copy of 0 bytes and the failure line
  // says "Incomplete" rather than "Not installed".
  const MemoryCase cases[] = {
      {"no window",
       0,
       ExtractionFailure::NoMemory,
       false,
       {"Installing " + path},
       "Not installed: " + path + " (there was not enough memory to unpack it)"},
      {"no decode table",
       1,
       ExtractionFailure::StreamFailed,
       true,
       {"Installing " + path, "Copy of 0 bytes for " + path + " done."},
       "Incomplete: " + path + " (there was not enough memory to unpack it)"},
  };
  for (const MemoryCase& c : cases) {
    SCOPED_TRACE(c.what);
    DialogRig rig;
    rig.root().write_file(rig.root().drive('C') / "pack.bin",
                          std::string(packed.begin(), packed.end()));
    std::filesystem::create_directories(rig.root().drive('C') / "T");
    korvi::InstallManifest manifest;
    // Five characters and the terminating zero.
    manifest.entries[0].name = std::make_unique<char[]>(6);
    std::strcpy(manifest.entries[0].name.get(), "A.TXT");
    manifest.entries[0].dataSize = static_cast<std::uint32_t>(packed.size());
    // This is the index of the last entry, not a count: 0 means that there is one entry.
    manifest.lastEntry = 0;
    korvi::ExtractionOutcome outcome;
    CountedHeap heap{c.allowed};
    // The ASSERTs inside return from the lambda only, so the expectations below run even after one
    // of them fails.
    const auto transcript = rig.run([&] {
      ASSERT_TRUE(korvi::allocate_compressed_input());
      std::FILE* installer = crt::fopen("C:\\pack.bin", "rb");
      ASSERT_NE(installer, nullptr);
      {
        // The inner block destroys the extraction while the installer file, the compressed input
        // and the counted heap still exist.
        korvi::FileExtraction extraction({counted_allocate, counted_release, &heap});
        extraction.extract_entry(manifest, installer, 0, "C:\\T\\", &outcome);
      }
      crt::fclose(installer);
      korvi::release_compressed_input();
    });
    EXPECT_EQ(outcome.failure, c.failure);
    // Looks at the disk itself, independently of what the outcome and the list say.
    EXPECT_EQ(std::filesystem::exists(rig.root().drive('C') / "T" / "A.TXT"), c.fileCreated);
    EXPECT_EQ(rig_texts(transcript, "list", 101), c.lines);
    EXPECT_EQ(korvi::failure_line(manifest.entries[0], outcome, "C:\\T\\"), c.failureLine);
  }
}

}  // namespace
}  // namespace korvi_test
