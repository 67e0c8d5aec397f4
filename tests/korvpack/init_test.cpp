// korvpack init: a manifest for a folder that builds as it stands into an
// installer that installs.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "korvpack/manifest_file.h"
#include "korvpack/manifest_init.h"
#include "korvpack_fixture.h"
#include "platform/desktop/object_store.h"
#include "support/installer_session.h"
#include "support/temp_root.h"

namespace korvpack_test {
namespace {

const std::string INSTALL_SCRIPT =
    "press Next>>\npress Next>>\npress Next>>\npress Yes\npress Next>>\npress END\n";

class Init : public KorvpackTest {
 protected:
  fs::path tool = dir / "mytool";
  fs::path manifest = dir / "mytool.manifest";
};

TEST_F(Init, ManifestBuildsIntoAnInstallerThatInstalls) {
  struct Source {
    std::string name;
    char letter;  // guessed from the extension; 0: left out
  };
  const Source sources[] = {{"TOOL.EXE", 'P'}, {"README.TXT", 'T'}, {"GUIDE.INF", 'H'},
                            {"RUN.CMD", 'V'},  {"DATA.DLL", 'U'},   {"readme.txt", 0},
                            {"ReadMe.md", 'T'}};
  for (const Source& s : sources) write("mytool/" + s.name, "contents of " + s.name);
  fs::create_directories(tool / "sub");
  ASSERT_EQ(::mkfifo((tool / "pipe").c_str(), 0600), 0);

  const ProgramRun init = run_korvpack({"init", tool.string(), "-o", manifest.string()});
  ASSERT_EQ(init.exitCode, 0) << init.output;
  EXPECT_NE(init.output.find("wrote " + manifest.string() + ": 6 files"), std::string::npos)
      << init.output;
  for (const std::string left :
       {"mytool/sub\": a folder, left out", "mytool/pipe\": not a regular file, left out",
        "mytool/readme.txt\": left out: the name differs only in case from \"README.TXT\""}) {
    EXPECT_NE(init.output.find(left), std::string::npos) << init.output;
  }
  const std::string text = read_text(manifest);
  EXPECT_NE(text.find("title     = mytool\ndirectory = \\APPS\\MYTOOL\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("\n# licence = licence.txt\n"), std::string::npos) << text;
  for (const Source& s : sources) {
    const std::string section =
        "source = mytool/" + s.name + "\nname   = " + s.name + "\ntype   = ";
    EXPECT_EQ(text.find(s.letter != 0 ? section + s.letter : section) != std::string::npos,
              s.letter != 0)
        << s.name;
  }
  // Each section's comment says which letter it got, why, and what it makes.
  for (const std::string note :
       {"# type P from the extension .EXE: a desktop object that runs it\nsource = mytool/TOOL.EXE",
        "# type T from its name, a README: a desktop object that opens it in the editor\n"
        "source = mytool/ReadMe.md",
        "# type H from the extension .INF: a desktop object that opens it in the help viewer\n",
        "# type V from the extension .CMD: a desktop object that runs it in a command window\n",
        "# type U: no desktop object (P runs the file, V in a command window, T opens it in the "
        "editor, H in the help viewer, D makes a shadow of it)\nsource = mytool/DATA.DLL"}) {
    EXPECT_NE(text.find(note), std::string::npos) << text;
  }

  const fs::path installer = dir / "mytool-setup.exe";
  const ProgramRun build = run_korvpack({"build", manifest.string(), "-o", installer.string()});
  ASSERT_EQ(build.exitCode, 0) << build.output;

  korvi_test::TempRoot root;
  const korvi_test::InstallerRun run =
      korvi_test::run_installer_file(root, installer, {INSTALL_SCRIPT, ""});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const fs::path target = root.drive('C') / "APPS" / "MYTOOL";
  std::vector<std::string> installed;
  for (const fs::directory_entry& entry : fs::directory_iterator(target)) {
    installed.push_back(entry.path().filename().string());
    EXPECT_EQ(read_text(entry.path()), "contents of " + installed.back());
  }
  std::sort(installed.begin(), installed.end());
  EXPECT_EQ(installed, (std::vector<std::string>{"DATA.DLL", "GUIDE.INF", "README.TXT", "RUN.CMD",
                                                 "ReadMe.md", "TOOL.EXE"}));
  std::vector<std::string> titles;
  for (const auto& object :
       object_store::load_store().value_or(std::vector<object_store::StoredObject>{}))
    titles.push_back(object.title);
  // The folder first, then the objects of the files, the last file first.
  EXPECT_EQ(titles,
            (std::vector<std::string>{"mytool", "TOOL", "ReadMe", "RUN", "README", "GUIDE"}));
}

// The introduction and the licence named as the manifest's comment says, UTF-8
// with line feeds alone, build as they stand.
TEST_F(Init, NamedIntroductionAndLicenceInUtf8WithLineFeedsBuild) {
  write("mytool/TOOL.EXE", "tool");
  write("intro.txt", "Welcome.\nSecond line.\n");
  write("licence.txt", "Licence of Z\xC3\xBCrich.\n\nUse it well.\n");
  ASSERT_EQ(run_korvpack({"init", tool.string()}).exitCode, 0);
  std::string text = read_text(manifest);
  for (const std::string line : {"intro   = intro.txt", "licence = licence.txt"}) {
    const std::size_t at = text.find("# " + line + "\n");
    ASSERT_NE(at, std::string::npos) << text;
    text.erase(at, 2);
  }
  write("mytool.manifest", text);
  const ProgramRun build =
      run_korvpack({"build", manifest.string(), "-o", (dir / "mytool-setup.exe").string()});
  EXPECT_EQ(build.exitCode, 0) << build.output;
}

// An existing manifest is kept unless --force; DIR must be a folder; files
// beyond the 40 an installer holds are left out with a warning.
TEST_F(Init, KeepsAnExistingManifestAndTheInstallersLimits) {
  for (int i = 0; i < 41; ++i) write("mytool/F" + std::to_string(100 + i) + ".DAT", "x");
  write("mytool.manifest", "mine\n");
  const ProgramRun kept = run_korvpack({"init", tool.string()});
  EXPECT_EQ(kept.exitCode, 2) << kept.output;
  EXPECT_NE(kept.output.find("mytool.manifest\": exists; --force replaces it"), std::string::npos)
      << kept.output;
  EXPECT_EQ(read_text(manifest), "mine\n");

  const ProgramRun forced = run_korvpack({"init", tool.string() + "/", "--force"});
  EXPECT_EQ(forced.exitCode, 0) << forced.output;
  EXPECT_NE(forced.output.find("wrote " + manifest.string() + ": 40 files"), std::string::npos)
      << forced.output;
  EXPECT_NE(forced.output.find("F140.DAT\": left out: an installer holds at most 40 files"),
            std::string::npos)
      << forced.output;
  EXPECT_NE(read_text(manifest).find("name   = F139.DAT"), std::string::npos);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2)
      << "no temporary file left";

  const ProgramRun notAFolder =
      run_korvpack({"init", manifest.string(), "-o", (dir / "x.manifest").string()});
  EXPECT_EQ(notAFolder.exitCode, 2) << notAFolder.output;
  EXPECT_NE(notAFolder.output.find("mytool.manifest\": is not a folder"), std::string::npos)
      << notAFolder.output;
}

// What an interrupted run left beside the manifest under the name it wrote
// to (MANIFEST.korvpack-new), a file or a link to another file, neither
// stops --force nor is written through.
TEST_F(Init, LeftoversOfAnInterruptedRunBesideTheManifestAreNotInTheWay) {
  write("mytool/TOOL.EXE", "tool");
  const fs::path left = dir / "mytool.manifest.korvpack-new";
  const fs::path victim = write("victim.txt", "mine");
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "a link" : "a file");
    write("mytool.manifest", "old manifest\n");
    if (link) {
      fs::create_symlink(victim, left);
    } else {
      write("mytool.manifest.korvpack-new", "title     = myt");
    }
    const ProgramRun forced = run_korvpack({"init", tool.string(), "--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.output;
    EXPECT_NE(read_text(manifest).find("name   = TOOL.EXE"), std::string::npos);
    EXPECT_EQ(read_text(victim), "mine");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 4)
        << "no temporary file left";
    fs::remove(left);
  }
}

// build refuses a ';' in the default directory: the folder's name keeps it
// in the title only, and the manifest still builds as it stands.
TEST_F(Init, ASemicolonInTheFolderNameStaysOutOfTheDirectory) {
  write("my;tool/TOOL.EXE", "x");
  const korvpack::InitResult result = korvpack::manifest_for_folder(dir / "my;tool", dir);
  EXPECT_NE(result.text.find("title     = my;tool\ndirectory = \\APPS\\MY_TOOL\n"),
            std::string::npos)
      << result.text;
  korvpack::PackManifest parsed;
  EXPECT_EQ(korvpack::parse_manifest(result.text, dir, "my;tool.manifest", parsed), "");
}

// A link that leads out of the folder, to a file or to a folder, is left
// out with a warning naming it, and build packs nothing it names; a link
// to a file inside the folder is followed.
TEST_F(Init, LinksLeadingOutOfTheFolderAreLeftOut) {
  const fs::path secret = write("secret.txt", "not for packing");
  write("mytool/TOOL.EXE", "tool");
  fs::create_symlink(secret, tool / "README.TXT");
  fs::create_symlink("../secret.txt", tool / "NOTES.TXT");
  fs::create_directory_symlink(dir, tool / "UP");
  fs::create_symlink("TOOL.EXE", tool / "COPY.EXE");
  const ProgramRun run = run_korvpack({"init", tool.string()});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  for (const std::string name : {"README.TXT", "NOTES.TXT", "UP"}) {
    EXPECT_NE(run.output.find("\"" + (tool / name).string() +
                              "\": a link leading out of the folder (to \""),
              std::string::npos)
        << name << "\n"
        << run.output;
  }
  const std::string text = read_text(manifest);
  EXPECT_EQ(text.find("secret"), std::string::npos) << text;
  EXPECT_EQ(text.find("README.TXT"), std::string::npos) << text;
  EXPECT_NE(text.find("name   = COPY.EXE"), std::string::npos) << text;
  EXPECT_NE(run.output.find("wrote " + manifest.string() + ": 2 files"), std::string::npos)
      << run.output;
}

}  // namespace
}  // namespace korvpack_test
