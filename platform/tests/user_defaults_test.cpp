/*
 * Tests the user-defaults store. A typed contract suite runs the same expectations against the
 * file-backed FileUserDefaults and the in-memory FakeUserDefaults. File-specific tests then check
 * the JSON layout, where each entry is an object with one tag (integer, text or base64 data),
 * along with the 0600 file mode, the handling of malformed files and entries, and refusal when
 * there is no folder. Other tests cover where the system store keeps its file, the fake's injected
 * write error, and the base64 helpers. set and removeObject return a value that tests false on
 * success and true when the change is refused.
 */
#include "base64.hpp"
#include "user_defaults_linux.hpp"
#include "zentavo/platform/platform.hpp"
#include "zentavo/platform/testing/fake_user_defaults.hpp"
#include "zentavo/platform/testing/scoped_environment.hpp"
#include "zentavo/platform/testing/temporary_directory.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <limits>

namespace zentavo::platform {
namespace {

namespace fs = std::filesystem;
using detail::FileUserDefaults;
using testing::FakeUserDefaults;
using testing::TemporaryDirectory;
using Data = UserDefaults::Data;

// Creates the parent folders first, so a test can plant content before the store has ever written
// its file.
void writeText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// Reads the whole file as bytes; a missing file gives an empty string.
std::string readText(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each kind of user defaults under the same expectations: the fake must answer as the real one.
class DefaultsHolder {
 public:
  virtual ~DefaultsHolder() = default;
  virtual UserDefaults& defaults() = 0;
};

class FileDefaultsHolder : public DefaultsHolder {
 public:
  UserDefaults& defaults() override { return defaults_; }

 private:
  TemporaryDirectory folder_;
  // Declared after folder_, so the folder exists before the store is built and is destroyed after
  // it; the path is computed on each call through the captured this.
  FileUserDefaults defaults_{
      [this] { return std::optional<fs::path>(folder_.path() / "data" / "defaults.json"); }};
};

class FakeDefaultsHolder : public DefaultsHolder {
 public:
  UserDefaults& defaults() override { return defaults_; }

 private:
  FakeUserDefaults defaults_;
};

// Each typed test gets its own holder, so every test starts from an empty store.
template <typename Holder>
class UserDefaultsContract : public ::testing::Test {
 protected:
  Holder holder_;
  UserDefaults& defaults() { return holder_.defaults(); }
};

using Holders = ::testing::Types<FileDefaultsHolder, FakeDefaultsHolder>;
TYPED_TEST_SUITE(UserDefaultsContract, Holders);

TYPED_TEST(UserDefaultsContract, EachValueKeepsItsType) {
  struct Case {
    UserDefaults::Value stored;
    std::optional<std::int64_t> integer;
    std::optional<std::string> text;
    std::optional<Data> data;
  };
  // A digit string that looks like a number checks that no conversion happens across types. An
  // empty text and empty data check that emptiness is kept rather than read as missing.
  const Case cases[] = {
      {std::int64_t{1'700'000'000'123}, 1'700'000'000'123, std::nullopt, std::nullopt},
      {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::min(),
       std::nullopt, std::nullopt},
      {std::string("1700000000123"), std::nullopt, "1700000000123", std::nullopt},
      {std::string(""), std::nullopt, "", std::nullopt},
      {Data{'{', '"', 'a', 0x00, 0xFF}, std::nullopt, std::nullopt,
       Data{'{', '"', 'a', 0x00, 0xFF}},
      {Data{}, std::nullopt, std::nullopt, Data{}},
  };
  // All cases reuse one key, so each set must replace both the previous value and its type.
  for (const auto& c : cases) {
    ASSERT_FALSE(this->defaults().set("key", c.stored));
    EXPECT_EQ(this->defaults().object("key"), c.stored);
    EXPECT_EQ(this->defaults().integerValue("key"), c.integer);
    EXPECT_EQ(this->defaults().stringValue("key"), c.text);
    EXPECT_EQ(this->defaults().dataValue("key"), c.data);
  }
}

TYPED_TEST(UserDefaultsContract, KeysAreIndependentAndRemovable) {
  EXPECT_EQ(this->defaults().object("missing"), std::nullopt);
  ASSERT_FALSE(this->defaults().set("FirstInstallKey", std::int64_t{5}));
  ASSERT_FALSE(this->defaults().set("LastUpdateKey", Data{1, 2, 3}));
  ASSERT_FALSE(this->defaults().removeObject("FirstInstallKey"));
  // Removing a key that is already gone still reports success.
  ASSERT_FALSE(this->defaults().removeObject("FirstInstallKey"));
  EXPECT_EQ(this->defaults().integerValue("FirstInstallKey"), std::nullopt);
  EXPECT_EQ(this->defaults().dataValue("LastUpdateKey"), (Data{1, 2, 3}));
}

class FileUserDefaultsTest : public ::testing::Test {
 protected:
  fs::path file() const { return folder_.path() / "data" / "defaults.json"; }

  TemporaryDirectory folder_;
  FileUserDefaults defaults_{[this] { return std::optional<fs::path>(file()); }};
};

TEST_F(FileUserDefaultsTest, StoresTaggedJsonInAPrivateFile) {
  ASSERT_FALSE(defaults_.set("FirstInstallKey", std::int64_t{42}));
  ASSERT_FALSE(defaults_.set("name", std::string("text")));
  ASSERT_FALSE(defaults_.set("LastUpdateKey", Data{'h', 'i'}));
  // Comparing parsed JSON ignores key order and whitespace; "aGk=" is the base64 of the bytes 'h'
  // and 'i'.
  EXPECT_EQ(nlohmann::json::parse(readText(file())),
            nlohmann::json::parse(R"({"FirstInstallKey": {"integer": 42}, "name": {"text": "text"},
                                      "LastUpdateKey": {"data": "aGk="}})"));
  struct stat info {};
  ASSERT_EQ(::stat(file().c_str(), &info), 0);
  // Only the permission bits are compared: owner read and write, and nothing for group or others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(FileUserDefaultsTest, EntriesOfAnotherShapeReadAsMissingAndSurviveOtherChanges) {
  // Each entry breaks the shape the store writes. The cases are a non-object, a fraction, a quoted
  // or out-of-range integer (9223372036854775808 is one above the int64 maximum), a non-string
  // text, malformed base64, two tags, and an unknown tag.
  const std::string entries[] = {
      R"("plain")",
      R"(7)",
      R"({"integer": 1.5})",
      R"({"integer": "7"})",
      R"({"integer": 9223372036854775808})",
      R"({"text": 7})",
      R"({"data": "not base64!"})",
      R"({"data": "aGk"})",
      R"({"integer": 1, "text": "a"})",
      R"({"float": 1.5})",
  };
  for (const auto& entry : entries) {
    writeText(file(), R"({"odd": )" + entry + "}");
    EXPECT_EQ(defaults_.object("odd"), std::nullopt) << entry;
    ASSERT_FALSE(defaults_.set("other", std::int64_t{1}));
    // Writing another key must leave the odd entry equal as JSON, so unreadable entries are kept
    // rather than dropped.
    EXPECT_EQ(nlohmann::json::parse(readText(file()))["odd"], nlohmann::json::parse(entry));
  }
}

TEST_F(FileUserDefaultsTest, AFileThatIsNotAnObjectReadsAsEmptyAndIsReplaced) {
  // An empty file, a JSON array, truncated JSON and non-UTF-8 bytes all read as having no entries,
  // and the next set replaces the content with a valid object.
  for (const std::string content : {"", "[1, 2]", "{\"a\": ", "\xff\xfe"}) {
    writeText(file(), content);
    EXPECT_EQ(defaults_.object("a"), std::nullopt);
    ASSERT_FALSE(defaults_.set("a", std::int64_t{3}));
    EXPECT_EQ(defaults_.integerValue("a"), 3);
  }
}

TEST_F(FileUserDefaultsTest, AFileThatCannotBeReadIsNeverOverwritten) {
  // A folder at the file's path cannot be read as a file, so set must fail and leave the folder in
  // place.
  fs::create_directories(file());  // a folder where the file should be
  EXPECT_TRUE(defaults_.set("a", std::int64_t{3}));
  EXPECT_TRUE(fs::is_directory(file()));
}

TEST_F(FileUserDefaultsTest, ATextThatIsNotUtf8IsRefusedAndNothingChanges) {
  ASSERT_FALSE(defaults_.set("a", std::int64_t{1}));
  // The byte 0xFF alone is not valid UTF-8; the refused set must leave the earlier integer
  // untouched.
  EXPECT_TRUE(defaults_.set("a", std::string("\xff")));
  EXPECT_EQ(defaults_.integerValue("a"), 1);
}

TEST(FileUserDefaultsWithoutFolder, ReadsNothingAndRefusesChanges) {
  // A path callback that returns no path gives a store with no file to read or write.
  FileUserDefaults defaults([] { return std::optional<fs::path>(); });
  EXPECT_EQ(defaults.object("a"), std::nullopt);
  EXPECT_TRUE(defaults.set("a", std::int64_t{1}));
  EXPECT_TRUE(defaults.removeObject("a"));
}

TEST(SystemUserDefaults, LiveInDefaultsJsonOfTheDataFolder) {
  TemporaryDirectory folder;
  testing::ScopedEnvironment environment;
  // The system store is expected at <ZENTAVO_DATA_DIR>/defaults.json, without the "data" subfolder
  // the fixtures use, and a second store reading that file must see the value.
  environment.set("ZENTAVO_DATA_DIR", (folder.path() / "app").string());

  ASSERT_FALSE(systemPlatform().standardUserDefaults()->set("FirstInstallKey", std::int64_t{7}));
  FileUserDefaults again(
      [&] { return std::optional<fs::path>(folder.path() / "app/defaults.json"); });
  EXPECT_EQ(again.integerValue("FirstInstallKey"), 7);
}

TEST(FakeUserDefaultsTest, AWriteErrorChangesNothing) {
  FakeUserDefaults defaults;
  defaults.place("a", std::int64_t{1});
  defaults.setWriteError(std::make_error_code(std::errc::io_error));
  EXPECT_TRUE(defaults.set("a", std::int64_t{2}));
  EXPECT_EQ(defaults.integerValue("a"), 1);
  // Neither the seeding through place nor the refused set may count as a write.
  EXPECT_EQ(defaults.writeCount(), 0);
}

TEST(Base64, RoundTripsAndRefusesMalformedTexts) {
  // These cover the empty input, all three padding lengths, and the '+' and '/' characters of the
  // standard alphabet.
  const std::pair<Data, std::string> encodings[] = {
      {{}, ""},
      {{'f'}, "Zg=="},
      {{'f', 'o'}, "Zm8="},
      {{'f', 'o', 'o'}, "Zm9v"},
      {{0xFB, 0xFF}, "+/8="},
      {{'f', 'o', 'o', 'b', 'a', 'r'}, "Zm9vYmFy"},
  };
  for (const auto& [bytes, text] : encodings) {
    EXPECT_EQ(detail::base64Encode(bytes), text);
    EXPECT_EQ(detail::base64Decode(text), bytes) << text;
  }
  // Refused texts include missing or excess padding, nonzero leftover bits ("Zh==", "Zm9="),
  // padding in the middle or at the start, whitespace, and the URL-safe alphabet.
  for (const std::string malformed :
       {"Zg", "Zg=", "Z===", "Zh==", "Zm9=", "Zg==Zg==", "Zm 9", "Zm9v\n", "-_8=", "=Zm9"}) {
    EXPECT_EQ(detail::base64Decode(malformed), std::nullopt) << malformed;
  }
}

}  // namespace
}  // namespace zentavo::platform
