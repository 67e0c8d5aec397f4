// What korvpack packs: the product's texts and its files, in memory. Read
// from a manifest file (manifest_file.h) or filled in directly by tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/problem.h"

namespace korvpack {

struct PackFile {
  std::string source;                   // host path of the contents; unused when `contents` is set
  std::optional<std::string> contents;  // the contents themselves, instead of reading `source`
  std::string name;                     // installed name, as written into the target directory
  char typeLetter = 'P';                // selects the desktop object
  std::string title;                    // the desktop object's title
  // Modification time, seconds since 1970-01-01 UTC. Without one, the
  // source's modification time; 0 for in-memory contents.
  std::optional<std::uint32_t> timeStamp;
  // The manifest lines of its source and title keys, for messages; 0 when
  // not read from a manifest.
  int sourceLine = 0;
  int titleLine = 0;
};

struct PackManifest {
  std::string title;            // product title, without terminator
  std::string intro;            // the introduction file's bytes, as they stand
  std::string licence;          // the licence file's bytes; lines end with CR LF
  std::string defaultDir;       // default target directory without drive, e.g. \APPS\TOOL
  std::vector<PackFile> files;  // in the order they are written
  // The host files the introduction and licence were read from (empty when
  // set directly), so that an output cannot replace one of them.
  std::string introSource;
  std::string licenceSource;
  // The manifest lines of the keys, for messages; 0 when set directly.
  int titleLine = 0;
  int directoryLine = 0;
  int licenceLine = 0;
};

// Shorthands: a file packed from memory, or from a host file.
PackFile file_from_contents(std::string name, char typeLetter, std::string title,
                            std::string contents,
                            std::optional<std::uint32_t> timeStamp = std::nullopt);
PackFile file_from_source(std::string source, std::string name, char typeLetter, std::string title,
                          std::optional<std::uint32_t> timeStamp = std::nullopt);

// Why an installed name cannot be used, or empty when it can: the
// installer's own rule of safe entry names (a relative name inside the
// target directory, without a drive, a ';' (the separator of a desktop
// object's settings), a leading separator (which also covers the network
// form) or a `..` part), and besides no zero byte, no '!' and no colon at
// all.
korvi::Problem installed_name_problem(std::string_view name);

// The same for a name korvpack writes into an installer: besides, no
// separator at all, since the installer writes each file into the target
// directory itself and never makes a folder below it, and nothing else the
// platform's file systems refuse in a name (" * < > ? | and control bytes).
korvi::Problem packed_name_problem(std::string_view name);

// A name in upper case as the target's file systems compare names: ASCII
// letters only, every other byte as it is.
std::string folded_name(std::string_view name);

// Why a default directory cannot be used, or empty when it can: it must
// start with a backslash (the installer puts the drive in front of it),
// hold no ';' (the target path stands in the desktop objects' setup strings)
// and nothing the platform's file systems refuse in a name (" * : < > ? |
// and control bytes).
korvi::Problem default_dir_problem(std::string_view directory);

// A control byte in a text the installer shows, or empty when there is
// none: none in a title; in the introduction and the licence (`isDocument`)
// none but TAB, CR and LF up to the 0x1A that ends the text (a zero byte
// may stand last, where the terminator goes). The manifest reader refuses
// them; a build from memory takes them, for tests of installers korvpack
// would not build.
korvi::Problem text_control_byte_problem(std::string_view what, std::string_view text,
                                         bool isDocument);

// The first problem of the manifest, naming the offending item, or empty
// when everything can be packed: also two names that differ only in case.
// Sources are not opened here. Texts longer than the installer holds are
// refused by the manifest reader, not here: tests of the installer's own
// cut build such files. `line`, when given, gets the manifest line of the
// setting at fault (0 when it stands on none).
korvi::Problem manifest_problem(const PackManifest& manifest, int* line = nullptr);

// A text body as the installer reads it: its last byte is overwritten with
// the terminator, so a text that does not end in a line feed, 0x1A or zero
// byte gets a zero byte appended (an empty text thus becomes one zero byte).
std::string text_body(std::string_view text);

}  // namespace korvpack
