// The texts of the desktop objects: identifiers, the uniqueness rule against
// a set of taken identifiers, and class, title and setup string per letter.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "payload/object_identifiers.h"
#include "payload/setup_strings.h"

namespace korvi {
namespace {

// The rule behind the table: take the first eight characters, turn each ';' into '_', put '<' in
// front and "_FOLDER>" behind. "A;OBJECTID=<X>" is first cut to "A;OBJECT" and then becomes
// "<A_OBJECT_FOLDER>". Blanks, dots and '=' stay as they are, and a null title counts as an empty
// one.
TEST(FolderIdentifier, TakesAtMostEightCharactersOfTheTitle) {
  const struct {
    const char* title;
    const char* id;
  } cases[] = {
      {"Sample tools", "<Sample t_FOLDER>"},
      {"Tools", "<Tools_FOLDER>"},
      {"ABCDEFGH", "<ABCDEFGH_FOLDER>"},
      {" a.b c=d", "< a.b c=d_FOLDER>"},
      // A ';' would start a key of the title's own in the folder's setup string.
      {"A;OBJECTID=<X>", "<A_OBJECT_FOLDER>"},
      {";;;;;;;;;", "<_________FOLDER>"},  // eight of them, then the end
      {"", "<_FOLDER>"},
      {nullptr, "<_FOLDER>"},
  };
  for (const auto& c : cases) {
    // The null title needs a text of its own here, since a trace message cannot be built from a
    // null string.
    SCOPED_TRACE(c.title != nullptr ? c.title : "(null)");
    EXPECT_EQ(folder_object_id(c.title), c.id);
  }
  // Unlike the setup strings of entry_object below, this one has no ';' at its end.
  EXPECT_EQ(folder_setup_string("<Sample t_FOLDER>"), "MINWIN=DESKTOP;OBJECTID=<Sample t_FOLDER>");
}

// Later dots stay, and a name without a dot is taken whole. There is no limit of eight characters
// as there is for folders.
TEST(ShortcutIdentifier, ReplacesOnlyTheFirstDot) {
  const std::string longName(60, 'N');
  const struct {
    std::string name;
    std::string id;
  } cases[] = {
      {"APP.EXE", "<APP_EXE_SHORTCUT>"},
      {"README.TXT.BAK", "<README_TXT.BAK_SHORTCUT>"},
      {"MAKEFILE", "<MAKEFILE_SHORTCUT>"},
      {".profile", "<_profile_SHORTCUT>"},
      {longName + ".EXE", "<" + longName + "_EXE_SHORTCUT>"},  // never cut
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shortcut_object_id(c.name.c_str()), c.id);
  }
  EXPECT_EQ(shortcut_object_id(nullptr), "<_SHORTCUT>");
}

// Plays the desktop for unique_object_id: it answers whether an identifier is taken and notes each
// question in order, so a test can count the look-ups.
class TakenIdentifiers {
 public:
  explicit TakenIdentifiers(std::set<std::string> taken) : taken_(std::move(taken)) {}
  ObjectLookUp look_up() {
    // The function returned holds this object's address, so the object must outlive it. The 7 is
    // just a handle other than 0, and 0 means not found.
    return [this](const char* id) -> HOBJECT {
      asked_.emplace_back(id);
      return taken_.contains(id) ? 7 : 0;
    };
  }
  const std::vector<std::string>& asked() const { return asked_; }

 private:
  std::set<std::string> taken_;
  std::vector<std::string> asked_;
};

// Gives the identifier itself and count - 1 variants: a count of 1 adds none, 24 adds A to W. The
// identifier is in the set even for a count of 0, which is why the caller passes an empty set in
// that case.
std::set<std::string> first_variants(const std::string& id, int count) {
  std::set<std::string> ids{id};
  for (char letter = 'A'; letter < 'A' + count - 1; ++letter)
    ids.insert(object_id_variant(id, letter));
  return ids;
}

TEST(UniquenessRule, VariesTheThirdCharacterFromTheEnd) {
  const std::string id = "<APP_EXE_SHORTCUT>";
  EXPECT_EQ(object_id_variant(id, 'A'), "<APP_EXE_SHORTCAT>");

  // With 24 taken, the identifier and A to W are found and X is free at the 25th look-up. With 25
  // taken, X is found too, and Y is chosen without a further question, so the count stays at 25
  // and the last handle found is 7.
  const struct {
    int taken;  // the identifier and its first taken - 1 variants
    const char* chosen;
    std::size_t lookUps;
    HOBJECT lastFound;
  } cases[] = {
      {0, "<APP_EXE_SHORTCUT>", 1, 0},   {1, "<APP_EXE_SHORTCAT>", 2, 0},
      {2, "<APP_EXE_SHORTCBT>", 3, 0},   {24, "<APP_EXE_SHORTCXT>", 25, 0},
      {25, "<APP_EXE_SHORTCYT>", 25, 7},  // Y is used unchecked
      {26, "<APP_EXE_SHORTCYT>", 25, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.taken);
    TakenIdentifiers store(c.taken == 0 ? std::set<std::string>{} : first_variants(id, c.taken));
    // Starts at a value that no look-up returns, so the check below shows that the call really
    // sets it.
    HOBJECT found = 99;
    EXPECT_EQ(unique_object_id(id, store.look_up(), found), c.chosen);
    EXPECT_EQ(store.asked().size(), c.lookUps);
    EXPECT_EQ(found, c.lastFound);
  }
}

struct LetterCase {
  char letter;
  const char* className;
  const char* title;
  const char* setup;
};

// D makes a shadow that carries the file's name as its title; the others make program objects with
// the given title. H, T and V start another program and hand it the file, while P starts the file
// itself. The lower-case d, S and no letter at all are treated like P.
TEST(EntryObject, ClassTitleAndSetupPerTypeLetter) {
  const std::string id = "<APP_EXE_SHORTCUT>";
  const LetterCase cases[] = {
      {'D', "WPShadow", "APP.EXE", R"(SHADOWID=C:\APPS\APP.EXE;OBJECTID=<APP_EXE_SHORTCUT>;)"},
      {'H', "WPProgram", "My app",
       R"(PROGTYPE=PM;EXENAME=view.exe;PARAMETERS=C:\APPS\APP.EXE;OBJECTID=<APP_EXE_SHORTCUT>;)"},
      {'T', "WPProgram", "My app",
       R"(PROGTYPE=PM;EXENAME=e.exe;PARAMETERS=C:\APPS\APP.EXE;OBJECTID=<APP_EXE_SHORTCUT>;)"},
      {'V', "WPProgram", "My app",
       R"(PROGTYPE=WINDOWABLEVIO;EXENAME=cmd.exe;PARAMETERS=/K C:\APPS\APP.EXE;OBJECTID=<APP_EXE_SHORTCUT>;)"},
      {'P', "WPProgram", "My app",
       R"(PROGTYPE=PM;EXENAME=C:\APPS\APP.EXE;STARTUPDIR=C:\APPS\;OBJECTID=<APP_EXE_SHORTCUT>;)"},
      {'d', "WPProgram", "My app",
       R"(PROGTYPE=PM;EXENAME=C:\APPS\APP.EXE;STARTUPDIR=C:\APPS\;OBJECTID=<APP_EXE_SHORTCUT>;)"},
      {'S', "WPProgram", "My app",
       R"(PROGTYPE=PM;EXENAME=C:\APPS\APP.EXE;STARTUPDIR=C:\APPS\;OBJECTID=<APP_EXE_SHORTCUT>;)"},
      {'\0', "WPProgram", "My app",
       R"(PROGTYPE=PM;EXENAME=C:\APPS\APP.EXE;STARTUPDIR=C:\APPS\;OBJECTID=<APP_EXE_SHORTCUT>;)"},
  };
  for (const LetterCase& c : cases) {
    SCOPED_TRACE(c.letter == '\0' ? std::string("no letter") : std::string(1, c.letter));
    const auto object = entry_object({.typeLetter = c.letter,
                                      .name = "APP.EXE",
                                      .title = "My app",
                                      .targetPath = R"(C:\APPS\)",
                                      .objectId = id});
    ASSERT_TRUE(object.has_value());
    EXPECT_STREQ(object->className, c.className);
    EXPECT_EQ(object->title, c.title);
    EXPECT_EQ(object->setup, c.setup);
  }
  // U is the one letter here that gives no object at all.
  EXPECT_FALSE(entry_object({'U', "APP.EXE", "My app", R"(C:\APPS\)", id}).has_value());
}

TEST(EntryObject, MissingTitleIsEmptyAndLongPathsStayWhole) {
  const std::string id = "<APP_EXE_SHORTCUT>";
  EXPECT_EQ(entry_object({'P', "APP.EXE", nullptr, R"(C:\APPS\)", id})->title, "");

  // The directory has 254 characters and the file name 124, which makes a setup string of 810
  // characters, with the path in it twice. A fixed buffer of about 400 would cut it.
  const std::string directory = "C:\\" + std::string(250, 'd') + "\\";
  const std::string name = std::string(120, 'n') + ".EXE";
  const std::string longId = shortcut_object_id(name.c_str());
  const auto object = entry_object({'P', name.c_str(), "t", directory.c_str(), longId});
  const std::string expected = "PROGTYPE=PM;EXENAME=" + directory + name +
                               ";STARTUPDIR=" + directory + ";OBJECTID=" + longId + ";";
  EXPECT_GT(expected.size(), 399U);
  EXPECT_EQ(object->setup, expected);
}

}  // namespace
}  // namespace korvi
