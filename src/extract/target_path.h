// The path step of the wizard's Next press in the target-directory step:
// reads field 117 into targetPath, ends it with a backslash, finds out what is
// there, asks before creating a missing directory chain, and reports each
// outcome on the dialog. The wizard applies the outcome to its state and to
// `progress`, so this piece does not depend on the wizard.
#pragma once

#include <functional>

#include "platform/api/os2def.h"

namespace korvi {

enum class PathOutcome {
  ExistingDirectory,  // accepted; field and Browse hidden, prompt set -> Installation, 50
  Created,            // missing, Yes, now exists; controls left as they are -> Installation, 50
  Declined,           // missing, No -> stays in TargetDirectory
  NotCreated,         // missing, Yes, still missing; beep and lines -> stays in TargetDirectory
  RegularFile,        // a file; beep and lines -> LicenceAccepted
  Refused,            // the text leaves no room for the appended characters; a line -> stays
  Unanswered,         // missing, the box ended without an answer; nothing made -> the run ends
};

// Runs the whole step on the wizard dialog and answers its outcome.
PathOutcome run_path_step(HWND wizard);

// Attempts to create every directory along `path` (drive or network form),
// cutting and restoring the text in place; unchanged on return. Answers 0
// when nothing was attempted or every attempt succeeded, 5 when one failed.
inline constexpr int CHAIN_ATTEMPT_FAILED = 5;
int create_directory_chain(char* path);

// The same walk with another directory maker (answering 0 when it created the
// directory, -1 otherwise), so that the attempts can be observed.
using MakeDirectory = std::function<int(const char* path)>;
int create_directory_chain(char* path, const MakeDirectory& makeDirectory);

}  // namespace korvi
