/*
 * Checks the faults that KORVI_FAIL asks for: object creations that fail by their ordinal, and
 * output files cut off after a number of bytes. Each test sets the variable for a scope, then
 * either asks the creation counter directly or writes through the crt stream calls. The counter
 * outlives a single test, so the fixture resets it first, and a changed value restarts it as well.
 */
#include "platform/harness/fault_injection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/api/crt.h"
#include "support/scoped_env.h"
#include "support/temp_root.h"

namespace {

using korvi_test::ScopedEnv;
using korvi_test::TempRoot;

struct StreamCloser {
  void operator()(std::FILE* stream) const { crt::fclose(stream); }
};
using Stream = std::unique_ptr<std::FILE, StreamCloser>;

class FaultInjectionTest : public testing::Test {
 protected:
  // The count of creation calls is shared by the whole process, so a test that began without this
  // could find its first call already counted.
  void SetUp() override { fault_injection::reset(); }
  TempRoot root_;
};

std::vector<bool> create_object_failures(int calls) {
  std::vector<bool> failures;
  for (int i = 0; i < calls; ++i) failures.push_back(fault_injection::next_create_object_fails());
  return failures;
}

// Ordinals start at 1 and several may be named together; an ordinal of 0, a word in its place or
// an unknown entry makes no call fail.
TEST_F(FaultInjectionTest, FailsTheNamedCreateObjectCalls) {
  struct Case {
    const char* value;
    std::vector<bool> failures;
  };
  const Case cases[] = {
      {"", {false, false, false}},
      {"create-object:1", {true, false, false}},
      {"create-object:3", {false, false, true}},
      {"write:10,create-object:2,create-object:3", {false, true, true}},
      {"create-object:x,create-object:0,bogus", {false, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    ScopedEnv fail("KORVI_FAIL", c.value);
    EXPECT_EQ(create_object_failures(3), c.failures);
  }
}

// Both values name call 2. Had the count run on, the second pair would be calls 3 and 4 and
// neither would fail.
TEST_F(FaultInjectionTest, ChangingTheValueStartsTheCountAgain) {
  {
    ScopedEnv fail("KORVI_FAIL", "create-object:2");
    EXPECT_EQ(create_object_failures(2), (std::vector<bool>{false, true}));
  }
  ScopedEnv fail("KORVI_FAIL", "create-object:2,write:5");
  EXPECT_EQ(create_object_failures(2), (std::vector<bool>{false, true}));
  EXPECT_EQ(fault_injection::write_limit(), 5u);
}

TEST_F(FaultInjectionTest, WriteLimitCutsEachOutputFileAsAFullDisk) {
  ScopedEnv fail("KORVI_FAIL", "write:40000");
  const std::string window(32768, 'w');
  for (const char* name : {"C:\\ONE.BIN", "C:\\TWO.BIN"}) {
    SCOPED_TRACE(name);
    Stream out(crt::fopen(name, "wb"));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(crt::fwrite(window.data(), 1, window.size(), out.get()), 32768u);
    // Of the 40000 bytes allowed, the first write took 32768, so 7232 are left for this one and
    // none for the next. The second file gets the same three results, as the limit counts per
    // file.
    EXPECT_EQ(crt::fwrite(window.data(), 1, window.size(), out.get()), 40000u - 32768u);
    EXPECT_EQ(crt::fwrite(window.data(), 1, window.size(), out.get()), 0u);
  }
  EXPECT_EQ(std::filesystem::file_size(root_.path() / "drive_c/ONE.BIN"), 40000u);
  EXPECT_EQ(std::filesystem::file_size(root_.path() / "drive_c/TWO.BIN"), 40000u);
}

TEST_F(FaultInjectionTest, WriteLimitCountsWholeItemsOnly) {
  ScopedEnv fail("KORVI_FAIL", "write:10");
  Stream out(crt::fopen("C:\\ITEMS.BIN", "wb"));
  ASSERT_NE(out, nullptr);
  const char items[16] = {};
  // Ten bytes hold two whole items of 4, and the result counts only those, though the 2 bytes of
  // the third item still reach the file.
  EXPECT_EQ(crt::fwrite(items, 4, 4, out.get()), 2u);
  out.reset();
  EXPECT_EQ(std::filesystem::file_size(root_.path() / "drive_c/ITEMS.BIN"), 10u);
}

}  // namespace
