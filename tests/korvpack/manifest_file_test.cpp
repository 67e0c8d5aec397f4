#include "korvpack/manifest_file.h"

#include <optional>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "korvpack_fixture.h"

namespace korvpack_test {
namespace {

class ManifestFile : public KorvpackTest {
 protected:
  // PRODUCT names these two files and parsing reads them, so without them a text built on PRODUCT
  // would fail at its intro line.
  void SetUp() override {
    write("intro.txt", "Hello\r\n");
    write("licence.txt", "Free\r\n");
  }
  // Gives the error text, empty when the manifest was accepted, and asks for no warnings. Relative
  // paths start at dir; product.kvp is just the name shown in messages, and no such file is
  // written.
  std::string parse(const std::string& text, korvpack::PackManifest& manifest) const {
    return korvpack::parse_manifest(text, dir, "product.kvp", manifest).text();
  }
};

constexpr const char* PRODUCT =
    "# a product\r\n"
    "title = Caf\x82 Tool 1.0  \r\n"
    "intro = intro.txt\r\n"
    "licence\t=\tlicence.txt\r\n"
    "directory = \\APPS\\CAFE\r\n";

TEST_F(ManifestFile, ReadsSettingsAndFileSections) {
  // The first section ends its lines with CR LF and the second with LF alone, and both have to
  // work. A # inside a value belongs to the value. bin/cafe.exe is not written to the folder, so
  // parsing must take a source without opening it.
  const std::string text =
      std::string(PRODUCT) +
      "\r\n[file]\r\nsource = bin/cafe.exe\r\nname = CAFE.EXE\r\ntype = P\r\ntitle = Caf\x82 # "
      "1\r\n"
      "time = 2004-01-10 13:37:04\r\n"
      "[file]\nsource = /abs/readme.txt\nname = README.TXT\ntype = T\ntime = 1\n";
  korvpack::PackManifest manifest;
  ASSERT_EQ(parse(text, manifest), "");
  EXPECT_EQ(manifest.title, "Caf\x82 Tool 1.0");
  EXPECT_EQ(manifest.intro, "Hello\r\n");
  EXPECT_EQ(manifest.licence, "Free\r\n");
  EXPECT_EQ(manifest.defaultDir, "\\APPS\\CAFE");
  ASSERT_EQ(manifest.files.size(), 2u);
  // A relative source is joined to the manifest's folder; an absolute one, as in the second
  // section, stays as it is.
  EXPECT_EQ(manifest.files[0].source, (dir / "bin/cafe.exe").string());
  EXPECT_EQ(manifest.files[0].name, "CAFE.EXE");
  EXPECT_EQ(manifest.files[0].typeLetter, 'P');
  EXPECT_EQ(manifest.files[0].title, "Caf\x82 # 1");
  // 2004-01-10 13:37:04 UTC is 0x40000000 seconds after the start of 1970.
  EXPECT_EQ(manifest.files[0].timeStamp, 0x40000000u);
  EXPECT_EQ(manifest.files[1].source, "/abs/readme.txt");
  // The second section has no title line: a title may be left out and is then empty.
  EXPECT_EQ(manifest.files[1].title, "");
  EXPECT_EQ(manifest.files[1].timeStamp, 1u);
}

std::string forty_one_files(const std::string& product) {
  std::string text = product;
  for (int i = 0; i < 41; ++i)
    text += "[file]\nsource = a\nname = F" + std::to_string(i) + "\ntype = P\n";
  return text;
}

// Every required key missing, every value that cannot be used, and the
// line each message names (the [file] line for a key missing in it, both
// lines for a key given twice); texts longer than the installer holds and
// text files that are no regular files.
TEST_F(ManifestFile, ErrorsNameTheLine) {
  // One byte more than the 65535 that a text may have.
  write("big.txt", std::string(65536, 'x'));
  // Opening a FIFO for reading normally waits for a writer, and /dev/zero gives bytes without end,
  // so the kind of file has to be checked before anything is read.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  const std::string product = PRODUCT;                                  // lines 1-5
  const std::string file = "[file]\nsource = a\nname = A\ntype = P\n";  // lines 6-9
  // The message is searched for inside the error, so it may stop before the end of a long one. A
  // product key that is missing altogether has no line of its own, and the last line of the text
  // is named.
  struct Case {
    std::string text;
    std::string message;
  };
  // Some of the counts: a backslash and 4096 letters make a directory of 4097 characters. The
  // one-letter name, the '!', the type letter and a title of 4094 are 1 + 1 + 1 + 4094 = 4097 as
  // well, one over the limit; as that sum belongs to two keys, the [file] line is named.
  const Case cases[] = {
      {product + "colour = red\n", "product.kvp:6: unknown key \"colour\""},
      {product + "title = again\n", "product.kvp:6: \"title\" given twice (first on line 2)"},
      {product + "licence = licence.txt\n",
       "product.kvp:6: \"licence\" given twice (first on line 4)"},
      {product + "directory = \\B\n", "product.kvp:6: \"directory\" given twice (first on line 5)"},
      {product + file + "name = B\n",
       "product.kvp:10: \"name\" given twice in this [file] (first on line 8)"},
      {product + file + "title = A\ntitle = B\n",
       "product.kvp:11: \"title\" given twice in this [file] (first on line 10)"},
      {product + file + "[file]\nsource = b\nname = a\ntype = P\n",
       "product.kvp:12: the installed name \"a\" differs only in case from the name on line 8"},
      {product + "[file]\nsource = a\nname = BIN\\A.EXE\n",
       "product.kvp:8: the installed name \"BIN\\A.EXE\" names a folder below the target "
       "directory"},
      {product + "[file]\nsource = a\nname = BIN/A.EXE\n",
       "product.kvp:8: the installed name \"BIN/A.EXE\" names a folder"},
      {forty_one_files(product),
       "product.kvp:166: a file more than an installer holds (at most 40)"},
      {"title = " + std::string(4097, 'T') + "\n",
       "product.kvp:1: the title has 4097 characters; the installer holds at most 4096"},
      {"title = T\ndirectory = \\" + std::string(4096, 'D') + "\n",
       "product.kvp:2: the default directory has 4097 characters; the installer holds at most "
       "4096"},
      {product + "[file]\nsource = a\nname = A\ntype = P\ntitle = " + std::string(4094, 'T') + "\n",
       "product.kvp:6: this [file]'s name and title together have 4097 characters"},
      {"title = T\nintro = big.txt\n", "product.kvp:2: intro file \"" + (dir / "big.txt").string() +
                                           "\" has 65536 bytes; the installer holds at most 65535"},
      {"title = T\nintro = /dev/zero\n",
       "product.kvp:2: intro file \"/dev/zero\": is not a regular file"},
      {"title = T\nintro = fifo\n",
       "product.kvp:2: intro file \"" + (dir / "fifo").string() + "\": is not a regular file"},
      {"title = T\nintro = intro.txt\nlicence = .\n",
       "product.kvp:3: licence file \"" + (dir / ".").string() + "\": is not a regular file"},
      {product + "just words\n", "product.kvp:6: expected KEY = VALUE"},
      {product + "[file]\nname = A\ntype = P\n", "product.kvp:6: this [file] has no source"},
      {product + "[file]\nsource = a\ntype = P\n", "product.kvp:6: this [file] has no name"},
      {product + "[file]\nsource = a\nname = A\n[file]\n",
       "product.kvp:6: this [file] has no type"},
      {product + file + "[file]\nsource = b\nname = B\n",
       "product.kvp:10: this [file] has no type"},
      {product + "[file]\nsource =\nname = A\ntype = P\n", "product.kvp:7: source is empty"},
      {product + "[file]\nsource = a\nname =\ntype = P\n",
       "product.kvp:8: the installed name is empty"},
      {product + "[file]\nsource = a\nname = ..\\A\ntype = P\n",
       "product.kvp:8: the installed name has a '..' part"},
      {product + "[file]\nsource = a\nname = C:A\ntype = P\n",
       "product.kvp:8: the installed name holds a drive"},
      {product + "[file]\nsource = a\nname = A\ntype =\n",
       "product.kvp:9: type must be one letter, found \"\""},
      {product + "[file]\nsource = a\nname = A\ntype = PD\n",
       "product.kvp:9: type must be one letter"},
      {product + file + "size = 3\n", "product.kvp:10: unknown file key \"size\""},
      {product + "[file]\nsource = a\nname = H1;OBJECTID=<TALLY_EXE_SHORTCUT>;\n",
       "product.kvp:8: the installed name contains ';'"},
      {"title = T\nintro = nothing.txt\n", "product.kvp:2: intro file \""},
      {"title = T\nintro = intro.txt\nlicence = nothing.txt\n", "product.kvp:3: licence file \""},
      {"title = T\ndirectory = APPS\n",
       "product.kvp:2: the default directory \"APPS\" must start with a backslash"},
      // What the platform's file systems refuse in a name, in a name or the directory.
      {product + "[file]\nsource = a\nname = A?B.EXE\n",
       "product.kvp:8: the installed name \"A?B.EXE\" holds '?', which the platform's file "
       "systems refuse in a name"},
      {product + "[file]\nsource = a\nname = A*B\n",
       "product.kvp:8: the installed name \"A*B\" holds '*'"},
      {product + "[file]\nsource = a\nname = A<B\n",
       "product.kvp:8: the installed name \"A<B\" holds '<'"},
      {product + "[file]\nsource = a\nname = A>B\n",
       "product.kvp:8: the installed name \"A>B\" holds '>'"},
      {product + "[file]\nsource = a\nname = A|B\n",
       "product.kvp:8: the installed name \"A|B\" holds '|'"},
      {product + "[file]\nsource = a\nname = A\"B\n",
       "product.kvp:8: the installed name \"A\"B\" holds '\"'"},
      {product + "[file]\nsource = a\nname = A\x1B[2JB\n",
       "product.kvp:8: the installed name \"A\x1B[2JB\" holds the control byte 0x1B"},
      {product + "[file]\nsource = a\nname = AB:C.EXE\n",
       "product.kvp:8: the installed name \"AB:C.EXE\" holds ':', which the platform's file "
       "systems "
       "refuse in a name"},
      {"title = T\ndirectory = \\T?X\n",
       "product.kvp:2: the default directory \"\\T?X\" holds '?', which the platform's file "
       "systems "
       "refuse in a name"},
      {"title = T\ndirectory = \\A:B\n",
       "product.kvp:2: the default directory \"\\A:B\" holds ':'"},
      {"title = T\ndirectory = \\A\aB\n",
       "product.kvp:2: the default directory \"\\A\aB\" holds the control byte 0x07"},
      {"title = T\ndirectory =\n",
       "product.kvp:2: the default directory \"\" must start with a backslash"},
      {"intro = intro.txt\nlicence = licence.txt\ndirectory = \\A\n",
       "product.kvp:3: no \"title\" given"},
      {"title = T\nintro = intro.txt\nlicence = licence.txt",
       "product.kvp:3: no \"directory\" given"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    korvpack::PackManifest manifest;
    const std::string error = parse(c.text, manifest);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

// A time stamp is seconds since 1970 or a UTC date and time, both within
// 32 bits; anything after it, a date that does not exist or a value out of
// range names the line.
TEST_F(ManifestFile, TimeStampsAndTheirLimits) {
  struct Case {
    const char* value;
    std::optional<std::uint32_t> stamp;  // none: refused
  };
  // 4294967295 is the largest 32-bit number and, as a date, 2106-02-07 06:28:15; one second more
  // is refused in both forms. 2004 is a leap year and 2003 is not, so 29 February is good in the
  // first and refused in the second.
  const Case cases[] = {
      {"0", 0u},
      {"4294967295", 4294967295u},
      {"0004294967295", std::nullopt},  // more digits than 32 bits ever need
      {"4294967296", std::nullopt},
      {"1970-01-01 00:00:00", 0u},
      {"2004-01-10 13:37:04", 0x40000000u},
      {"2004-02-29 00:00:00", 1078012800u},
      {"2106-02-07 06:28:15", 4294967295u},
      {"2106-02-07 06:28:16", std::nullopt},
      {"1969-12-31 23:59:59", std::nullopt},
      {"2003-02-29 00:00:00", std::nullopt},
      {"2004-02-30 00:00:00", std::nullopt},
      {"2004-01-10 24:00:00", std::nullopt},
      {"2004-01-10 13:37:04x", std::nullopt},
      {"2004-01-10 13:37:04 UTC", std::nullopt},
      {"2004-01-10", std::nullopt},
      {"1000s", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("time = ") + c.value);
    korvpack::PackManifest manifest;
    const std::string error = parse(
        std::string(PRODUCT) + "[file]\nsource = a\nname = A\ntype = P\ntime = " + c.value + "\n",
        manifest);
    if (c.stamp) {
      ASSERT_EQ(error, "");
      ASSERT_EQ(manifest.files.size(), 1u);
      EXPECT_EQ(manifest.files[0].timeStamp, c.stamp);
    } else {
      // With position 0 rfind can match at the start alone, so the error has to begin with the
      // line and the refused value in quotes.
      EXPECT_EQ(error.rfind(std::string("product.kvp:10: time \"") + c.value + "\"", 0), 0u)
          << error;
    }
  }
}

// What builds but is rarely meant is a warning naming the line: a type
// letter the installer gives no meaning of its own, a manifest without files.
// The longest texts the installer holds are taken.
TEST_F(ManifestFile, WarningsAndTextsAtTheirBounds) {
  // Exactly the most that a text may have; the last case uses it for the introduction and the
  // licence.
  write("full.txt", std::string(65535, 'x'));
  struct Case {
    std::string text;
    std::vector<std::string> warnings;
  };
  const std::string file = "[file]\nsource = a\nname = A\n";  // lines 6-8
  // The case of a type letter matters: p draws a warning that P does not. A manifest without files
  // is warned of without a line number. The last case sits at its limits: a title of 4096, a
  // directory of 1 + 4095, and 1 + 1 + 1 + 4093 = 4096 for name, '!', type letter and file title.
  const Case cases[] = {
      {std::string(PRODUCT) + file + "type = X\n",
       {"product.kvp:9: type letter \"X\" has no meaning of its own: it makes a program object (P "
        "program, D "
        "shadow, H help viewer, T editor, V command window, U none)"}},
      {std::string(PRODUCT) + file + "type = p\n",
       {"product.kvp:9: type letter \"p\" has no meaning"}},
      {PRODUCT,
       {"product.kvp: no [file] section: the installer shows its texts and installs nothing"}},
      {std::string(PRODUCT) + file + "type = U\n" + "[file]\nsource = b\nname = B\ntype = V\n", {}},
      {"title = T\ndirectory = \\A\n" + file + "type = P\n",
       {}},  // no introduction, no licence: empty texts
      {"title = " + std::string(4096, 'T') +
           "\nintro = full.txt\nlicence = full.txt\ndirectory = \\" + std::string(4095, 'D') +
           "\n" + "[file]\nsource = a\nname = A\ntype = P\ntitle = " + std::string(4093, 'T'),
       {}},
  };
  for (const Case& c : cases) {
    // Cut to 200 characters, because the last case alone has more than 12000.
    SCOPED_TRACE(c.text.substr(0, 200));
    korvpack::PackManifest manifest;
    std::vector<std::string> warnings;
    // Warnings do not make the parse fail: the error stays empty, and the list is filled through
    // the last argument.
    EXPECT_EQ(korvpack::parse_manifest(c.text, dir, "product.kvp", manifest, &warnings), "");
    // The loop below indexes both lists, so their sizes have to agree first.
    ASSERT_EQ(warnings.size(), c.warnings.size()) << testing::PrintToString(warnings);
    for (std::size_t i = 0; i < warnings.size(); ++i)
      EXPECT_EQ(warnings[i].rfind(c.warnings[i], 0), 0u) << warnings[i];
  }
}

// With encoding = utf-8 every text becomes code page 850: the texts of
// the manifest, and the introduction and licence with CR LF line ends and
// without a byte-order mark. What code page 850 cannot hold, and bytes that
// are no UTF-8, name the file, line and column.
TEST_F(ManifestFile, Utf8TextsBecomeCodePage850) {
  write("intro.utf8", "\xEF\xBB\xBFHello\nCaf\xC3\xA9 \xE2\x94\x80\r\nEnd\n");
  // The literal is split because the e that follows is a hexadecimal digit and would be read as
  // part of the escape before it.
  write("licence.utf8",
        "Gr\xC3\xB6\xC3\x9F"
        "e\n");
  // The manifest starts with a byte-order mark too, and its title stands ahead of the encoding
  // line, so the encoding has to apply to the lines before it as well. The value is in capitals
  // here and in small letters below: both are accepted.
  const std::string product =
      "\xEF\xBB\xBFtitle = Caf\xC3\xA9 Tool\nencoding = UTF-8\nintro = intro.utf8\nlicence = "
      "licence.utf8\n"
      "directory = \\APPS\\CAF\xC3\x89\n";  // lines 1-5
  korvpack::PackManifest manifest;
  ASSERT_EQ(
      parse(product + "[file]\nsource = a\nname = A\ntype = P\ntitle = na\xC3\xAFve\n", manifest),
      "");
  EXPECT_EQ(manifest.title, "Caf\x82 Tool");
  EXPECT_EQ(manifest.defaultDir, "\\APPS\\CAF\x90");
  EXPECT_EQ(manifest.intro, "Hello\r\nCaf\x82 \xC4\r\nEnd\r\n");
  EXPECT_EQ(manifest.licence,
            "Gr\x94\xE1"
            "e\r\n");
  ASSERT_EQ(manifest.files.size(), 1u);
  EXPECT_EQ(manifest.files[0].title, "na\x8Bve");

  // Two different failures: the euro sign is valid UTF-8 that code page 850 lacks, while the byte
  // 0xFF cannot occur in UTF-8 at all.
  write("euro.utf8", "Price\nTen \xE2\x82\xAC\n");
  write("broken.utf8", "One\nTwo\nAb\xFF\n");
  struct Case {
    std::string text;
    std::string message;
  };
  const std::string utf8 = "encoding = utf-8\n";
  // Columns count characters from 1, not bytes. In the first title é is character 12 and the euro
  // sign character 14, although the sign starts at byte 15 because é takes two.
  const Case cases[] = {
      {utf8 + "title = Caf\xC3\xA9 \xE2\x82\xAC\n",
       "product.kvp:2: column 14: this character is not in code page 850"},
      {utf8 + "title = T\nintro = euro.utf8\n",
       (dir / "euro.utf8").string() +
           ":2:5: this character is not in code page 850 (or is no UTF-8) (the intro of "
           "product.kvp:3)"},
      {utf8 + "title = T\nlicence = broken.utf8\n",
       (dir / "broken.utf8").string() + ":3:3: this character"},
      {utf8 + "title = T\ndirectory = \\A\n[file]\nsource = a\nname = A\ntype = P\ntitle = "
              "\xE2\x82\xAC\n",
       "product.kvp:8: column 9: this character"},
      {utf8 + "title = T\ndirectory = \\A\n[file]\nsource = a\nname = 5\xE2\x82\xAC.TXT\ntype = "
              "P\n",
       "product.kvp:6: column 9: this character is not in code page 850 (or is no UTF-8): U+20AC "
       "'\xE2\x82\xAC'"},
      {"encoding = latin1\n", "product.kvp:1: encoding \"latin1\" is neither utf-8 nor cp850"},
      {utf8 + "encoding = cp850\n", "product.kvp:2: \"encoding\" given twice (first on line 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The parse is run a second time just to print its error when the check fails.
    EXPECT_NE(parse(c.text, manifest).find(c.message), std::string::npos)
        << parse(c.text, manifest);
  }
}

// An installed name is a text like the others: its letters beyond ASCII
// become code page 850 with `encoding = utf-8`, and stay the bytes without.
TEST_F(ManifestFile, InstalledNamesMayHoldTheCodePagesLetters) {
  // Filled by both parses. After the second, files[0] has to be the new file, so a parse must not
  // add to the files of an earlier one.
  korvpack::PackManifest manifest;
  const std::string file = "[file]\nsource = a\nname = R\xC3\x89SUM\xC3\x89.TXT\ntype = T\n";
  ASSERT_EQ(parse("encoding = utf-8\ntitle = T\ndirectory = \\A\n" + file, manifest), "");
  ASSERT_EQ(manifest.files.size(), 1u);
  EXPECT_EQ(manifest.files[0].name, "R\x90SUM\x90.TXT");
  // PRODUCT has no encoding line, so the byte 0x90, É in code page 850, passes through unchanged.
  ASSERT_EQ(
      parse(std::string(PRODUCT) + "[file]\nsource = a\nname = CAF\x90.TXT\ntype = T\n", manifest),
      "");
  EXPECT_EQ(manifest.files[0].name, "CAF\x90.TXT");
}

// Every character that code page 850 lacks is named in one run, with its
// file, line and column, in the manifest and in its text files alike.
TEST_F(ManifestFile, EveryCharacterTheCodePageLacksIsNamedAtOnce) {
  // The quotation marks are at columns 1 and 8 of the first line, the euro sign and the dash at 5
  // and 7 of the second. The file is used as the intro, and the messages go by that key, whatever
  // the file is called.
  write("licence.utf8", "\xE2\x80\x9CQuoted\xE2\x80\x9D\nTen \xE2\x82\xAC \xE2\x80\x94 fine\n");
  korvpack::PackManifest manifest;
  const std::string error = parse(
      "encoding = utf-8\ntitle = Caf\xC3\xA9 \xE2\x82\xAC\nintro = licence.utf8\n"
      "directory = \\APPS\\X\n[file]\nsource = a\nname = A\ntype = P\ntitle = \xE2\x80\x94\n",
      manifest);
  const std::string source = (dir / "licence.utf8").string();
  // The manifest's own lines come first and the text file's after them, although the intro line
  // stands between the two manifest lines.
  const std::vector<std::string> expected = {
      "product.kvp:2: column 14: this character is not in code page 850 (or is no UTF-8): U+20AC "
      "'\xE2\x82\xAC'",
      "product.kvp:9: column 9: this character is not in code page 850 (or is no UTF-8): U+2014 "
      "'\xE2\x80\x94'",
      source +
          ":1:1: this character is not in code page 850 (or is no UTF-8) (the intro of "
          "product.kvp:3): U+201C '\xE2\x80\x9C'",
      source +
          ":1:8: this character is not in code page 850 (or is no UTF-8) (the intro of "
          "product.kvp:3): U+201D '\xE2\x80\x9D'",
      source +
          ":2:5: this character is not in code page 850 (or is no UTF-8) (the intro of "
          "product.kvp:3): U+20AC '\xE2\x82\xAC'",
      source +
          ":2:7: this character is not in code page 850 (or is no UTF-8) (the intro of "
          "product.kvp:3): U+2014 '\xE2\x80\x94'",
  };
  // The errors form one string, separated by line feeds with none at the end. It is compared
  // whole, so an extra, missing or misplaced error fails the test.
  std::string joined;
  for (const std::string& line : expected) joined += (joined.empty() ? "" : "\n") + line;
  EXPECT_EQ(error, joined);
}

// Without an encoding line, a text that is valid UTF-8 beyond ASCII is read
// as code page 850 all the same, with a warning naming where.
TEST_F(ManifestFile, AUtf8TextWithoutAnEncodingLineIsWarnedOf) {
  // C3 A9 is a valid UTF-8 pair, while the 0x82 in the licence is a continuation byte with no lead
  // byte before it and so cannot be UTF-8. The licence therefore draws no warning.
  write("intro.utf8", "Hello\nCaf\xC3\xA9\n");
  write("licence.cp850", "Caf\x82\n");
  korvpack::PackManifest manifest;
  std::vector<std::string> warnings;
  ASSERT_EQ(korvpack::parse_manifest("title = Caf\xC3\xA9\nintro = intro.utf8\nlicence = "
                                     "licence.cp850\ndirectory = \\A\n[file]\nsource = a\nname = "
                                     "A\ntype = P\n",
                                     dir, "product.kvp", manifest, &warnings),
            "");
  EXPECT_EQ(manifest.title, "Caf\xC3\xA9");
  // The second warning names the text file and its line, then the manifest, which is where the
  // encoding line has to go.
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "product.kvp:1: looks like UTF-8: add `encoding = utf-8`",
                          (dir / "intro.utf8").string() +
                              ":2: looks like UTF-8: add `encoding = utf-8` to product.kvp",
                      }));
}

// A zero byte in the file reaches the build's check, which refuses it.
TEST_F(ManifestFile, ZeroByteInATitleIsKeptForTheCheck) {
  korvpack::PackManifest manifest;
  // The zero is added as a single character, because a literal joined to the string would end at
  // it.
  ASSERT_EQ(parse(std::string(PRODUCT) + "[file]\nsource = a\nname = A\ntype = P\ntitle = A" +
                      '\0' + "B\n",
                  manifest),
            "");
  // The parse lets a zero through, unlike the other control bytes in a title, and manifest_problem
  // has to refuse it.
  EXPECT_NE(korvpack::manifest_problem(manifest).text().find("contains a zero byte"),
            std::string::npos);
}

// Control bytes in the texts the installer shows are refused at their
// line: none in a title, none but TAB, CR and LF in the introduction and
// the licence up to the 0x1A that ends them.
TEST_F(ManifestFile, ControlBytesInTextsNameTheirLine) {
  // The escape byte comes before the 0x07 in this line, and it is the one that has to be reported.
  write("escape.txt", "Hello \x1B]0;owned\a\r\n");
  // Accepted: TABs are allowed, and the 0x07 comes after the 0x1A that ends the text.
  write("tabs.txt", "Name\tValue\r\nEnd\x1A\x07 after the end mark\r\n");
  write("bell.txt", "Ring\a\r\n");
  struct Case {
    std::string text;
    std::string message;  // empty: accepted
  };
  const std::string rest = "directory = \\APPS\n";
  // Byte positions count from 0: the 0x07 in the first title follows one letter and is at byte 1,
  // and the escape follows the six bytes of "Hello " and is at byte 6. The last two cases set a
  // TAB in an introduction, which is taken, against a TAB in a file's title, which is refused.
  const Case cases[] = {
      {"title = A\a"
       "B\nintro = intro.txt\nlicence = licence.txt\n" +
           rest,
       "product.kvp:1: the title holds the control byte 0x07 at byte 1; a title holds none in it"},
      {"title = T\nintro = escape.txt\nlicence = licence.txt\n" + rest,
       "product.kvp:2: the introduction holds the control byte 0x1B at byte 6"},
      {"title = T\nintro = intro.txt\nlicence = bell.txt\n" + rest,
       "product.kvp:3: the licence holds the control byte 0x07 at byte 4"},
      {"title = T\nintro = tabs.txt\nlicence = licence.txt\n" + rest, ""},
      {"title = T\nintro = intro.txt\nlicence = licence.txt\n" + rest +
           "[file]\nsource = intro.txt\nname = A.TXT\ntype = T\ntitle = Read\tme\n",
       "product.kvp:9: the title of A.TXT holds the control byte 0x09"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    korvpack::PackManifest manifest;
    const std::string error = parse(c.text, manifest);
    if (c.message.empty()) {
      EXPECT_EQ(error, "");
    } else {
      EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
  }
}

}  // namespace
}  // namespace korvpack_test
