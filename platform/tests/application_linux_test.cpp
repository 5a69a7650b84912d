/*
 * Tests the Linux desktop-entry parser, the XDG data folder lookup and
 * LinuxApplication::canOpenURL using entries written into temporary folders. Parser cases pass
 * text straight to parseDesktopEntry and check handlesScheme or the parsed mimeTypes. Folder cases
 * give xdgDataFolders a fake environment lookup built from a map. Application cases write .desktop
 * files under the applications subfolder of two temporary data folders, point XDG_DATA_HOME and
 * XDG_DATA_DIRS at them, and combine a FakeBundle's queried schemes with a parsed Url. The last
 * test checks that unreadable entries, dangling links and link loops are passed over and do not
 * stop the search.
 */
#include "application_linux.hpp"
#include "desktop_entry.hpp"
#include "zentavo/platform/testing/fake_bundle.hpp"
#include "zentavo/platform/testing/temporary_directory.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zentavo::platform {
namespace {

namespace fs = std::filesystem;
using detail::parseDesktopEntry;

// A minimal application entry whose MimeType list declares the filza scheme handler; cases reuse
// it and add Hidden=true to make a hidden variant.
constexpr const char* kFilzaEntry =
    "[Desktop Entry]\nType=Application\nName=Files\nExec=files %u\n"
    "MimeType=inode/directory;x-scheme-handler/filza;\n";

// Makes any missing parent folders first, so cases can name files in subfolders such as vendor/
// below applications/.
void writeFile(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// A scheme counts only when all of these hold: the first MimeType key of a Type=Application main
// group lists x-scheme-handler/<scheme> as a whole item, matched without case; that key is not
// commented out; and the entry is not hidden. Keys before the main group or in other groups do not
// count, and neither do empty or garbage input.
TEST(DesktopEntryTest, HandlesASchemeOnlyWhenItsMainGroupDeclaresIt) {
  struct Case {
    const char* name;
    std::string content;
    bool handlesFilza;
  };
  // The garbage case is built with an explicit length so its embedded NUL byte stays in the string
  // and does not end the literal.
  const Case cases[] = {
      {"declared", kFilzaEntry, true},
      {"declared without a final semicolon, CRLF lines, spaces around =",
       "[Desktop Entry]\r\nType = Application\r\nMimeType = text/plain;X-Scheme-Handler/FILZA\r\n",
       true},
      {"escaped semicolons inside an item",
       "[Desktop Entry]\nType=Application\nMimeType=a\\;b;x-scheme-handler/filza\n", true},
      {"another scheme", "[Desktop Entry]\nType=Application\nMimeType=x-scheme-handler/zbra;\n",
       false},
      {"a longer scheme", "[Desktop Entry]\nType=Application\nMimeType=x-scheme-handler/filzax\n",
       false},
      {"not an application", "[Desktop Entry]\nType=Link\nMimeType=x-scheme-handler/filza\n",
       false},
      {"no type", "[Desktop Entry]\nMimeType=x-scheme-handler/filza\n", false},
      {"hidden", std::string(kFilzaEntry) + "Hidden=true\n", false},
      {"the first of a repeated key counts",
       "[Desktop Entry]\nType=Application\nMimeType=text/plain\nMimeType=x-scheme-handler/filza\n",
       false},
      {"in another group",
       "[Desktop Entry]\nType=Application\n[Desktop Action open]\n"
       "MimeType=x-scheme-handler/filza\n",
       false},
      {"before the main group",
       "MimeType=x-scheme-handler/filza\n[Desktop Entry]\nType=Application\n", false},
      {"commented out", "[Desktop Entry]\nType=Application\n#MimeType=x-scheme-handler/filza\n",
       false},
      {"garbage", std::string("\0\xff[\n=\n[[Desktop Entry]\nMimeType", 30), false},
      {"empty", "", false},
  };
  // SCOPED_TRACE labels any failure with the case name, because every case shares one EXPECT.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parseDesktopEntry(c.content).handlesScheme("filza"), c.handlesFilza);
  }
}

// Items that are empty once blanks are trimmed, counting the escapes \s and \t as blanks, are
// dropped. Kept types come back lowercased, so Text/Plain is expected as text/plain.
TEST(DesktopEntryTest, ItemsOfBlanksNameNoMimeType) {
  EXPECT_EQ(
      parseDesktopEntry("[Desktop Entry]\nMimeType=x-scheme-handler/a;\t\t; \\s\\t ;Text/Plain;\n")
          .mimeTypes,
      (std::vector<std::string>{"x-scheme-handler/a", "text/plain"}));
}

// The user folder comes first: XDG_DATA_HOME, or else HOME/.local/share. Then come the
// XDG_DATA_DIRS entries, or else /usr/local/share and /usr/share. A relative XDG_DATA_HOME falls
// back to the HOME default, empty and relative entries in the list are skipped, and with no HOME
// the user folder is left out.
TEST(XdgDataFoldersTest, FollowTheVariablesOrTheirDefaults) {
  using Environment = std::map<std::string, std::string>;
  struct Case {
    const char* name;
    Environment environment;
    std::vector<fs::path> folders;
  };
  const Case cases[] = {
      {"defaults",
       {{"HOME", "/home/u"}},
       {"/home/u/.local/share", "/usr/local/share", "/usr/share"}},
      {"set",
       {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/data"}, {"XDG_DATA_DIRS", "/a:/b"}},
       {"/data", "/a", "/b"}},
      {"relative entries ignored",
       {{"XDG_DATA_HOME", "data"}, {"HOME", "/home/u"}, {"XDG_DATA_DIRS", "rel::/b"}},
       {"/home/u/.local/share", "/b"}},
      {"no home", {{"XDG_DATA_DIRS", "/b"}}, {"/b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The lookup answers only from the case's map, so the real process environment never affects
    // the result.
    const detail::EnvironmentLookup lookup = [&c](const char* name) -> std::optional<std::string> {
      const auto it = c.environment.find(name);
      return it == c.environment.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    EXPECT_EQ(detail::xdgDataFolders(lookup), c.folders);
  }
}

// canOpenURL needs three things: the URL has a scheme, the bundle queries that scheme (compared
// without case), and an installed .desktop file handles it. An entry in the first folder overrides
// one with the same relative name in the second. So a hidden entry in the first folder blocks a
// handler in the second, but a hidden entry in the second does not block the first.
TEST(LinuxApplicationTest, OpensADeclaredSchemeWithAnInstalledHandler) {
  struct Case {
    const char* name;
    // Files below the first (most important) and the second data folder.
    std::map<std::string, std::string> first;
    std::map<std::string, std::string> second;
    std::vector<std::string> queried;
    std::string url;
    bool opens;
  };
  const std::string hidden = std::string(kFilzaEntry) + "Hidden=true\n";
  const Case cases[] = {
      {"declared and installed",
       {{"files.desktop", kFilzaEntry}},
       {},
       {"filza"},
       "filza://package/com.tigisoftware.filza",
       true},
      {"scheme compared without case",
       {},
       {{"files.desktop", kFilzaEntry}},
       {"FILZA"},
       "Filza://x",
       true},
      {"in a subfolder", {{"vendor/files.desktop", kFilzaEntry}}, {}, {"filza"}, "filza://x", true},
      {"not queried", {{"files.desktop", kFilzaEntry}}, {}, {"cydia"}, "filza://x", false},
      {"nothing queried", {{"files.desktop", kFilzaEntry}}, {}, {}, "filza://x", false},
      {"no handler",
       {{"other.desktop", "[Desktop Entry]\nType=Application\n"}},
       {},
       {"filza"},
       "filza://x",
       false},
      {"not a desktop file", {{"files.txt", kFilzaEntry}}, {}, {"filza"}, "filza://x", false},
      {"hidden in the more important folder",
       {{"files.desktop", hidden}},
       {{"files.desktop", kFilzaEntry}},
       {"filza"},
       "filza://x",
       false},
      {"hidden in the less important folder",
       {{"files.desktop", kFilzaEntry}},
       {{"files.desktop", hidden}},
       {"filza"},
       "filza://x",
       true},
      {"a relative reference", {{"files.desktop", kFilzaEntry}}, {}, {"filza"}, "package/x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // New folders for every case, removed at the end of each pass, so no case sees another case's
    // files.
    testing::TemporaryDirectory first;
    testing::TemporaryDirectory second;
    for (const auto& [name, content] : c.first) {
      writeFile(first.path() / "applications" / name, content);
    }
    for (const auto& [name, content] : c.second) {
      writeFile(second.path() / "applications" / name, content);
    }
    InfoDictionary info;
    // The queried schemes reach the application only through the info dictionary the FakeBundle is
    // built from.
    info.set(std::string(Bundle::kQueriedUrlSchemesKey), c.queried);
    const auto bundle = std::make_shared<testing::FakeBundle>(info);
    // XDG_DATA_HOME names the first, more important folder and XDG_DATA_DIRS the second.
    const std::map<std::string, std::string> environment = {
        {"XDG_DATA_HOME", first.path().string()}, {"XDG_DATA_DIRS", second.path().string()}};
    detail::LinuxApplication application(bundle, [environment](const char* name) {
      const auto it = environment.find(name);
      return it == environment.end() ? std::nullopt : std::optional<std::string>(it->second);
    });
    const auto url = Url::parse(c.url);
    // ASSERT stops the case if the text does not parse, which keeps *url from being read when it
    // is empty; even the scheme-less reference must parse.
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(application.canOpenURL(*url), c.opens);
  }
}

// The applications folder gets a symlink inside loop/ that points back to the folder itself, a
// folder named like a desktop file, a .desktop link to a missing target, and an entry padded with
// 2 MiB of comment characters. The test expects none of them to count, including the oversized one
// even though it declares filza.
TEST(LinuxApplicationTest, PassesOverWhatCannotBeReadAndLinkLoops) {
  testing::TemporaryDirectory data;
  const fs::path applications = data.path() / "applications";
  fs::create_directories(applications / "loop");
  fs::create_directory_symlink(applications, applications / "loop" / "back");
  fs::create_directory(applications / "folder.desktop");
  fs::create_symlink(applications / "missing", applications / "dangling.desktop");
  writeFile(applications / "huge.desktop",
            std::string(kFilzaEntry) + std::string(2 * 1024 * 1024, '#'));
  EXPECT_FALSE(detail::installedApplicationOpensScheme({data.path()}, "filza"));

  // The link is made before its target exists; writing real.entry afterwards makes it resolve, and
  // a .desktop link to a file with another extension is then expected to count.
  fs::create_symlink(applications / "real.entry", applications / "linked.desktop");
  writeFile(applications / "real.entry", kFilzaEntry);
  EXPECT_TRUE(detail::installedApplicationOpensScheme({data.path()}, "filza"));
}

}  // namespace
}  // namespace zentavo::platform
