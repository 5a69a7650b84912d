/*
 * Tests InfoDictionary's JSON parsing, the process-wide main bundle and FakeBundle. The
 * parameterised suite checks that only JSON objects parse, and that text and list readers treat
 * values of other types as missing. MainBundleTest resets the main bundle before and after each
 * test and sets ZENTAVO_BUNDLE_INFO through a ScopedEnvironment, so each test reads its own file
 * and leaves the variable as it found it.
 */
#include "zentavo/platform/bundle.hpp"
#include "bundle_linux.hpp"
#include "zentavo/platform/testing/fake_bundle.hpp"
#include "zentavo/platform/testing/scoped_environment.hpp"
#include "zentavo/platform/testing/temporary_directory.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace zentavo::platform {
namespace {

using testing::ScopedEnvironment;
using testing::TemporaryDirectory;

using Texts = std::vector<std::string>;

// One parsing case: the input, whether it should parse as an object, and the expected identifier,
// short version and queried schemes. A missing scheme list is expected as empty.
struct ParseCase {
  std::string name;
  std::string json;
  bool isObject;
  std::optional<std::string> identifier;
  std::optional<std::string> shortVersion;
  Texts schemes;
};

// gtest uses PrintTo to print a parameter, so failure messages show the case name and not the raw
// struct bytes.
void PrintTo(const ParseCase& c, std::ostream* out) {
  *out << c.name;
}

class InfoDictionaryParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(InfoDictionaryParsing, ReadsTextsAndListsAndTreatsOtherValuesAsMissing) {
  const ParseCase& c = GetParam();
  const auto info = InfoDictionary::fromJson(c.json);
  ASSERT_EQ(info.has_value(), c.isObject);
  // For input that is not an object, the expected field values are never compared.
  if (!info) {
    return;
  }
  EXPECT_EQ(info->stringValue(Bundle::kIdentifierKey), c.identifier);
  EXPECT_EQ(info->stringValue(Bundle::kShortVersionKey), c.shortVersion);
  // value_or turns a missing list into an empty one, so the cases cannot tell a missing key from a
  // list that holds no texts.
  EXPECT_EQ(info->stringList(Bundle::kQueriedUrlSchemesKey).value_or(Texts{}), c.schemes);
}

// The last argument names each generated test after its case, which is why the case names use
// underscores: they must be valid test names.
INSTANTIATE_TEST_SUITE_P(
    Cases, InfoDictionaryParsing,
    ::testing::Values(
        ParseCase{"full",
                  R"({"CFBundleIdentifier":"com.acme.shop","CFBundleShortVersionString":"2.4",
                      "CFBundleVersion":"118","LSApplicationQueriesSchemes":["cydia","zbra"]})",
                  true,
                  "com.acme.shop",
                  "2.4",
                  {"cydia", "zbra"}},
        ParseCase{"number_reads_as_missing",
                  R"({"CFBundleIdentifier":12,"CFBundleShortVersionString":2.4})",
                  true,
                  std::nullopt,
                  std::nullopt,
                  {}},
        ParseCase{"bool_null_object_read_as_missing",
                  R"({"CFBundleIdentifier":true,"CFBundleShortVersionString":null,
                      "LSApplicationQueriesSchemes":{"a":"b"}})",
                  true,
                  std::nullopt,
                  std::nullopt,
                  {}},
        ParseCase{"list_keeps_only_texts",
                  R"({"LSApplicationQueriesSchemes":["sileo",3,null,"filza"]})",
                  true,
                  std::nullopt,
                  std::nullopt,
                  {"sileo", "filza"}},
        ParseCase{"text_where_list_expected",
                  R"({"LSApplicationQueriesSchemes":"cydia"})",
                  true,
                  std::nullopt,
                  std::nullopt,
                  {}},
        ParseCase{"empty_object", "{}", true, std::nullopt, std::nullopt, {}},
        ParseCase{"array", R"(["CFBundleIdentifier"])", false, {}, {}, {}},
        ParseCase{"plain_text", R"("com.acme.shop")", false, {}, {}, {}},
        ParseCase{"truncated", R"({"CFBundleIdentifier":"com.acme)", false, {}, {}, {}},
        ParseCase{"invalid_utf8", "{\"CFBundleIdentifier\":\"\xff\"}", false, {}, {}, {}},
        ParseCase{"empty_input", "", false, {}, {}, {}}),
    [](const auto& info) { return info.param.name; });

// Replaces the whole file and creates no folders, so the parent must already exist, as the
// fixture's temporary folder does.
void writeBundleFile(const std::filesystem::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

class MainBundleTest : public ::testing::Test {
 protected:
  // The main bundle is cached for the whole process, so it is reset on both sides of every test to
  // keep one test's file out of the next.
  MainBundleTest() { resetMainBundleForTesting(); }
  ~MainBundleTest() override { resetMainBundleForTesting(); }

  // Members are destroyed in reverse order, so environment_ restores the variable before folder_
  // removes the file it names.
  TemporaryDirectory folder_;
  ScopedEnvironment environment_;
};

TEST_F(MainBundleTest, ReadsTheFileNamedByTheEnvironmentOnFirstUse) {
  const auto file = folder_.path() / "bundle.json";
  writeBundleFile(file, R"({"CFBundleIdentifier":"com.acme.shop","CFBundleVersion":"7"})");
  environment_.set("ZENTAVO_BUNDLE_INFO", file.string());

  // The first mainBundle() call reads the file. CFBundleVersion feeds version(), and the absent
  // short version reads as nullopt.
  EXPECT_EQ(mainBundle()->bundleIdentifier(), "com.acme.shop");
  EXPECT_EQ(mainBundle()->version(), "7");
  EXPECT_EQ(mainBundle()->shortVersion(), std::nullopt);

  // Read once: a later change of the file is not seen.
  writeBundleFile(file, R"({"CFBundleIdentifier":"com.other"})");
  EXPECT_EQ(mainBundle()->bundleIdentifier(), "com.acme.shop");
}

TEST_F(MainBundleTest, MissingOrMalformedFileGivesAnEmptyDictionary) {
  // Each pass resets the main bundle so the next mainBundle() reads the new content and does not
  // reuse the first parse. The repeated set calls on the same variable are undone in reverse, so
  // the original value comes back.
  for (const std::string content : {"", "not json", "[1,2]"}) {
    const auto file = folder_.path() / "bundle.json";
    writeBundleFile(file, content);
    environment_.set("ZENTAVO_BUNDLE_INFO", file.string());
    resetMainBundleForTesting();
    EXPECT_TRUE(mainBundle()->infoDictionary().empty()) << content;
  }
  // A path to a file that does not exist also gives an empty dictionary.
  environment_.set("ZENTAVO_BUNDLE_INFO", (folder_.path() / "absent.json").string());
  resetMainBundleForTesting();
  EXPECT_TRUE(mainBundle()->infoDictionary().empty());
}

TEST_F(MainBundleTest, DictionarySetInCodeReplacesTheFile) {
  const auto file = folder_.path() / "bundle.json";
  writeBundleFile(file, R"({"CFBundleIdentifier":"com.acme.shop"})");
  environment_.set("ZENTAVO_BUNDLE_INFO", file.string());
  EXPECT_EQ(mainBundle()->bundleIdentifier(), "com.acme.shop");

  InfoDictionary info;
  info.set(std::string(Bundle::kIdentifierKey), std::string("com.host.app"));
  info.set(std::string(Bundle::kQueriedUrlSchemesKey), Texts{"cydia"});
  // Replaces the dictionary already read from the file; no reset is needed for the new values to
  // show.
  setMainBundleInfoDictionary(info);

  EXPECT_EQ(mainBundle()->bundleIdentifier(), "com.host.app");
  EXPECT_EQ(mainBundle()->queriedUrlSchemes(), Texts{"cydia"});
}

// With the variable unset, the path comes from the /proc/self/exe link, so this test relies on
// that link being readable.
TEST_F(MainBundleTest, WithoutTheVariableTheFileIsInfoJsonBesideTheExecutable) {
  environment_.unset("ZENTAVO_BUNDLE_INFO");
  const auto path = detail::infoDictionaryPath();
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(path->filename(), "Info.json");
  EXPECT_EQ(path->parent_path(), std::filesystem::read_symlink("/proc/self/exe").parent_path());
}

TEST(FakeBundleTest, ServesWhatTheTestSets) {
  const auto bundle = testing::FakeBundle::withIdentity("com.acme.shop", "1.0", "3");
  EXPECT_EQ(bundle->bundleIdentifier(), "com.acme.shop");
  EXPECT_EQ(bundle->shortVersion(), "1.0");
  // Storing an Other value under the version key makes version() report it as missing.
  bundle->set(std::string(Bundle::kVersionKey), InfoDictionary::Other{});
  EXPECT_EQ(bundle->version(), std::nullopt);
}

}  // namespace
}  // namespace zentavo::platform
