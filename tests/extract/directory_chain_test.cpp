// The walk of create_directory_chain: which texts are handed to directory
// creation, in which order, and that the path comes back unchanged.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "extract/target_path.h"

namespace korvi {
namespace {

struct ChainCase {
  const char* path;
  std::vector<std::string> attempts;
};

// Stands in for directory creation: it notes each path and fails those in the given set. The
// callable holds a pointer to this object, so the recorder must outlive it and stay in place.
class RecordingMaker {
 public:
  explicit RecordingMaker(std::set<std::string> failing = {}) : failing_(std::move(failing)) {}
  MakeDirectory maker() {
    return [this](const char* path) {
      // The path is copied, because the text behind the pointer belongs to the walk and may change
      // after the call. Failing paths are noted as well.
      attempts_.emplace_back(path);
      return failing_.contains(path) ? -1 : 0;
    };
  }
  const std::vector<std::string>& attempts() const { return attempts_; }

 private:
  std::set<std::string> failing_;
  std::vector<std::string> attempts_;
};

int run_chain(const std::string& path, RecordingMaker& recorder) {
  // The walk gets a writable copy, so the caller's path remains for the comparison afterwards.
  std::string text = path;
  const int result = create_directory_chain(text.data(), recorder.maker());
  EXPECT_EQ(text, path) << "the path must be restored";
  return result;
}

TEST(DirectoryChain, AttemptsEveryPrefixInOrder) {
  // Each attempt ends just before a separator, and a path without a closing separator adds its
  // full text as the last one. The closing separator adds no attempt of its own. Leading spaces
  // stay in the text that is handed over.
  const ChainCase cases[] = {
      {R"(C:\A\B\C\)", {"C:", R"(C:\A)", R"(C:\A\B)", R"(C:\A\B\C)"}},
      {R"(C:\APPS\NEW)", {"C:", R"(C:\APPS)", R"(C:\APPS\NEW)"}},
      {R"(C:\)", {"C:"}},
      {R"(d:\x\)", {"d:", R"(d:\x)"}},
      {R"(\\SERVER\SHARE\APPS\)", {R"(\\SERVER)", R"(\\SERVER\SHARE)", R"(\\SERVER\SHARE\APPS)"}},
      {R"(\\SERVER)", {R"(\\SERVER)"}},
      {R"(  C:\A\)", {"  C:", R"(  C:\A)"}},
      {R"(  \\S\T\)", {R"(  \\S)", R"(  \\S\T)"}},
      // A doubled separator hands the empty component's prefix over as well.
      {R"(C:\A\\B\)", {"C:", R"(C:\A)", R"(C:\A\)", R"(C:\A\\B)"}},
  };
  for (const ChainCase& c : cases) {
    SCOPED_TRACE(c.path);
    RecordingMaker recorder;
    EXPECT_EQ(run_chain(c.path, recorder), 0);
    EXPECT_EQ(recorder.attempts(), c.attempts);
  }
}

// A drive counts only with a separator behind the colon, so "C:" and "C:APPS\" give no attempt.
// Having nothing to do is a success, with result 0.
TEST(DirectoryChain, AttemptsNothingWithoutDriveOrNetworkForm) {
  for (const char* path :
       {"", "   ", R"(APPS\)", R"(\APPS\)", R"(C:APPS\)", R"(  APPS\)", "C:", "C"}) {
    SCOPED_TRACE(path);
    RecordingMaker recorder;
    EXPECT_EQ(run_chain(path, recorder), 0);
    EXPECT_TRUE(recorder.attempts().empty());
  }
}

TEST(DirectoryChain, AnyFailedAttemptGivesFiveAndTheWalkGoesOn) {
  RecordingMaker recorder({R"(\\SERVER)", R"(\\SERVER\SHARE)"});
  // The two failures come first and the later attempts succeed, so this also shows that a later
  // success does not clear the result.
  EXPECT_EQ(run_chain(R"(\\SERVER\SHARE\A\B\)", recorder), CHAIN_ATTEMPT_FAILED);
  EXPECT_EQ(recorder.attempts(),
            (std::vector<std::string>{R"(\\SERVER)", R"(\\SERVER\SHARE)", R"(\\SERVER\SHARE\A)",
                                      R"(\\SERVER\SHARE\A\B)"}));

  // Here the failure is in the final prefix, which has no separator behind it; the three attempts
  // are "C:", "C:\A" and "C:\A\B".
  RecordingMaker lastFails({R"(C:\A\B)"});
  EXPECT_EQ(run_chain(R"(C:\A\B)", lastFails), CHAIN_ATTEMPT_FAILED);
  EXPECT_EQ(lastFails.attempts().size(), 3U);
}

}  // namespace
}  // namespace korvi
