// The install manifest: the payload directory in memory. Filled once by the
// backward walk (payload_reader.h) while the wizard initialises; read by the
// wizard, the extraction and the desktop objects; destroyed at shut-down.
#pragma once

#include <cstdint>
#include <memory>

#include "core/layout.h"
#include "core/process_records.h"
#include "platform/api/os2def.h"

namespace korvi {

struct ManifestEntry {
  std::unique_ptr<char[]> name;   // file name as written into the target; null while unused
  std::uint32_t timeStamp = 0;    // modification time, seconds since 1970-01-01 00:00:00
  std::uint32_t dataPos = 0;      // position of the raw DEFLATE stream in the installer file
  std::uint32_t dataSize = 0;     // its length in bytes
  char typeLetter = 0;            // selects the desktop object; 0 when none
  std::unique_ptr<char[]> title;  // the desktop object's title; null when none
};

class InstallManifest {
 public:
  // lastEntry of a manifest without entries; outside the valid indexes 0 to 39.
  static constexpr std::int32_t NO_ENTRY = 255;
  static constexpr std::int32_t ENTRY_COUNT = static_cast<std::int32_t>(layout::MAX_FILES);

  std::uint32_t titlePos = 0;
  std::unique_ptr<char[]>
      titleText;  // the title body as stored, cut at MAX_SHORT_TEXT; null when none
  std::uint32_t titleSize = 0;
  std::uint32_t introPos = 0;
  std::uint32_t introSize = 0;
  std::uint32_t licencePos = 0;
  std::uint32_t licenceSize = 0;
  std::uint32_t defaultDirPos = 0;
  std::uint32_t defaultDirSize = 0;  // terminator included; 0 when none
  ManifestEntry entries[ENTRY_COUNT];
  std::int32_t lastEntry = NO_ENTRY;

  // What the walk could not take in, so that the wizard does not report a
  // complete installation: file records beyond the 40 entries, and whether
  // a damaged record ended the walk early.
  std::uint32_t filesLeftOut = 0;
  bool payloadDamaged = false;

  // Extraction counters of the entry being extracted.
  std::uint32_t packedSize = 0;
  std::uint32_t packedRead = 0;
  std::uint64_t bytesWritten = 0;  // a stream of a few MB may expand past 4 GiB

  // Most recent desktop object creation and identifier look-up.
  HOBJECT createdObject = NULLHANDLE;
  HOBJECT foundObject = NULLHANDLE;

  // Number of entries in use (0 when lastEntry is NO_ENTRY).
  std::int32_t entry_count() const { return lastEntry == NO_ENTRY ? 0 : lastEntry + 1; }
};

// The install manifest reference, installManifest (core/process_records.h):
// null until the wizard's initialisation creates the manifest; start-up
// destroys it after the dialog has ended.

// Creates a constructed manifest (every entry unused, no texts, lastEntry
// NO_ENTRY) and stores it in installManifest, replacing and destroying any
// earlier one; answers it, or null when there is no memory.
InstallManifest* create_install_manifest();
// Destroys the manifest of installManifest, if any (its title, every entry's
// texts, then the manifest), and sets the reference to null.
void destroy_install_manifest();

}  // namespace korvi
