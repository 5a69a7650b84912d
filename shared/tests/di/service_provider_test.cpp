/*
 * Tests the dependency container. Construction alone makes the platform services; init checks its
 * arguments, then builds and wires the set-once repositories, data sources and use cases. A
 * fixture points the data folder at a temporary directory, through an environment variable and the
 * fake file manager. It also supplies fake system, foreground and device-info objects that init
 * must keep as given. A table of getters lets tests prove that a refused init leaves every
 * set-once field unset, each getter throwing std::logic_error that names its property. The URL
 * test checks the refusal message for each unusable base or token URL, and that no message repeats
 * the URL's text.
 */
#include "zentavo/shared/di/service_provider.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <asio/io_context.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/logging/ios_dovra_log_sink.hpp"
#include "data/repository/default_device_repository.hpp"
#include "data/settings/keychain_settings_store.hpp"
#include "db/sql_driver.hpp"
#include "tests/core/manager_fixture.hpp"
#include "tests/data/data_fakes.hpp"
#include "zentavo/platform/testing/fake_platform.hpp"
#include "zentavo/platform/testing/scoped_environment.hpp"
#include "zentavo/platform/testing/temporary_directory.hpp"
#include "zentavo/test-backend/test_backend.hpp"

namespace zentavo::core {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Opens the container's own fields to the test.
class OpenServiceProvider : public ServiceProvider {
 public:
  using BaseServiceProvider::api;
  using BaseServiceProvider::checksRepository;
  using BaseServiceProvider::deviceLocalDataSource;
  using BaseServiceProvider::deviceRepository;
  using BaseServiceProvider::identifiersRepository;
  using BaseServiceProvider::networkConnection;
  using BaseServiceProvider::remoteDataSource;
  using BaseServiceProvider::systemObserver;
  using BaseServiceProvider::zentavoDatabase;
  using ServiceProvider::ServiceProvider;
};

// Returns no settings store, so init reaches its "Settings must be provided" refusal once the base
// URL and API key pass.
class ProviderWithoutSettings : public OpenServiceProvider {
 public:
  using OpenServiceProvider::OpenServiceProvider;
  std::shared_ptr<client::SettingsStore> settings() const override { return nullptr; }
};

class ServiceProviderTest : public ::testing::Test {
 protected:
  // Both redirections run before any test constructs a provider, so the database directory the
  // provider creates lands in the temporary folder.
  ServiceProviderTest() {
    environment_.set("ZENTAVO_DATA_DIR", dataFolder_.path().string());
    platform_->fakeFileManager().setApplicationSupportDirectory(dataFolder_.path());
  }

  // Fills every argument except base URL and API key with fixed values and empty OAuth2
  // credentials, so each test varies only those two.
  void init(BaseServiceProvider& provider, std::string baseUrl, std::string apiKey) {
    provider.init(std::move(baseUrl), std::move(apiKey), "com.example.host", "1.2.3",
                  OAuth2Credentials::from("", "", ""), system_, foreground_, deviceInfo_);
  }

  platform::testing::TemporaryDirectory dataFolder_;
  platform::testing::ScopedEnvironment environment_;
  platform::testing::ScopedFakePlatform platform_;
  // Its executor is handed to each provider; no test here runs it.
  asio::io_context workers_;
  std::shared_ptr<testing::FakeSystemObserver> system_ =
      std::make_shared<testing::FakeSystemObserver>();
  std::shared_ptr<testing::FakeForeground> foreground_ =
      std::make_shared<testing::FakeForeground>();
  std::shared_ptr<testing::FakeDeviceInfo> deviceInfo_ =
      std::make_shared<testing::FakeDeviceInfo>();
};

using FieldRead = std::function<void(const OpenServiceProvider&)>;

// Every set-once field, read by its getter.
const std::vector<std::pair<std::string, FieldRead>>& setOnceFields() {
  // Each name must be the exact property name that the getter's error message carries, because
  // expectEveryFieldUnset searches for it.
  static const std::vector<std::pair<std::string, FieldRead>> fields = {
      {"zentavoDatabase", [](const auto& p) { (void)p.zentavoDatabase(); }},
      {"deviceLocalDataSource", [](const auto& p) { (void)p.deviceLocalDataSource(); }},
      {"remoteDataSource", [](const auto& p) { (void)p.remoteDataSource(); }},
      {"identifiersRepository", [](const auto& p) { (void)p.identifiersRepository(); }},
      {"checksRepository", [](const auto& p) { (void)p.checksRepository(); }},
      {"deviceRepository", [](const auto& p) { (void)p.deviceRepository(); }},
      {"networkConnection", [](const auto& p) { (void)p.networkConnection(); }},
      {"api", [](const auto& p) { (void)p.api(); }},
      {"foregroundObserver", [](const auto& p) { (void)p.foregroundObserver(); }},
      {"deviceInfoProvider", [](const auto& p) { (void)p.deviceInfoProvider(); }},
      {"registerHardwareUseCase", [](const auto& p) { (void)p.registerHardwareUseCase(); }},
      {"sendChecksForActionUseCase", [](const auto& p) { (void)p.sendChecksForActionUseCase(); }},
      {"setUserIdUseCase", [](const auto& p) { (void)p.setUserIdUseCase(); }},
  };
  return fields;
}

// Reads every set-once field and expects each read to throw, whether before init or after a
// refused one.
void expectEveryFieldUnset(const OpenServiceProvider& provider) {
  for (const auto& [name, read] : setOnceFields()) {
    SCOPED_TRACE(name);
    try {
      read(provider);
      // Reached only if the getter returned a value, meaning the field was set.
      ADD_FAILURE() << "read before init";
    } catch (const std::logic_error& e) {
      // The trailing space matches the whole name, so "property api" does not also pass for a
      // longer property name that starts with api.
      EXPECT_THAT(e.what(), HasSubstr("property " + name + " "));
    }
  }
}

TEST_F(ServiceProviderTest, ReadsBeforeInitNameTheProperty) {
  OpenServiceProvider provider(workers_.get_executor());
  expectEveryFieldUnset(provider);
  // systemObserver is not in the set-once table: before init it returns null instead of throwing.
  EXPECT_EQ(provider.systemObserver(), nullptr);
}

// Each case is refused by init, which must then leave every field unset. The cases also fix the
// order of checks: base URL first, then API key, then settings.
TEST_F(ServiceProviderTest, ARefusedInitSetsNothing) {
  struct Case {
    std::string baseUrl;
    std::string apiKey;
    bool settings;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"", "key", true, "BaseUrl must be provided"},
      {"", "", false, "BaseUrl must be provided"},
      {"http://127.0.0.1:1", "", false, "APIKey must be provided"},
      {"http://127.0.0.1:1", "key", false, "Settings must be provided"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // Settings presence is varied through the subclass, since the setting comes from the virtual
    // settings() and not from an init argument.
    std::unique_ptr<OpenServiceProvider> provider =
        c.settings ? std::make_unique<OpenServiceProvider>(workers_.get_executor())
                   : std::make_unique<ProviderWithoutSettings>(workers_.get_executor());
    try {
      init(*provider, c.baseUrl, c.apiKey);
      ADD_FAILURE() << "init accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), c.message.c_str());
    }
    expectEveryFieldUnset(*provider);
  }
}

// A base URL or token endpoint that no call could use is refused like an empty base URL, after
// the builder's own refusals: the message names the URL and the reason, never the URL's text
// (here "secret", as a password would be). A URL without a scheme gets the one the transport
// guesses, and an empty token endpoint means none. Where the transport's parser refuses a URL,
// its own words (which change between its releases) follow kInvalid and must not be empty.
TEST_F(ServiceProviderTest, InitRefusesUrlsThatNoCallCouldUse) {
  struct Case {
    std::string baseUrl;
    std::string tokenUrl;
    std::string apiKey;
    std::string message;  // empty: accepted
  };
  // Marks the messages whose tail comes from the transport's URL parser and so is matched only by
  // prefix.
  const std::string kInvalid = " is not a valid URL (";
  const std::vector<Case> cases = {
      {"ftp://secret.example/api", "", "key", "BaseUrl must use http or https (it uses ftp)"},
      {"file:///etc/secret", "", "key", "BaseUrl must use http or https (it uses file)"},
      {"gopher://secret.example", "", "key", "BaseUrl must use http or https (it uses gopher)"},
      {"telnet://secret.example", "", "key", "BaseUrl must use http or https (it uses telnet)"},
      {"ftp.secret.example/api", "", "key", "BaseUrl must use http or https (it uses ftp)"},
      {"http://secret.example/a\nb", "", "key", "BaseUrl must not contain a control character"},
      {"http://secret.example/\x7F", "", "key", "BaseUrl must not contain a control character"},
      {std::string("http://127.0.0.1:1\0secret", 25), "", "key",
       "BaseUrl must not contain a NUL character"},
      {"http://user:secret/x@127.0.0.1", "", "key", "BaseUrl" + kInvalid},
      {" http://secret.example", "", "key", "BaseUrl" + kInvalid},
      {"http://secret.example/a b", "", "key", "BaseUrl" + kInvalid},
      {"///", "", "key", "BaseUrl" + kInvalid},
      // Every call's path would land in the query or the fragment.
      {"http://127.0.0.1:1/api?secret=1", "", "key",
       R"(BaseUrl must not contain a query ("?" and what follows))"},
      {"http://127.0.0.1:1/api?", "", "key",
       R"(BaseUrl must not contain a query ("?" and what follows))"},
      {"127.0.0.1:1?secret", "", "key",
       R"(BaseUrl must not contain a query ("?" and what follows))"},
      {"http://127.0.0.1:1/api#secret?x", "", "key",
       R"(BaseUrl must not contain a fragment ("#" and what follows))"},
      {"http://127.0.0.1:1/api/#/", "", "key",
       R"(BaseUrl must not contain a fragment ("#" and what follows))"},
      {"http://127.0.0.1:1", "ftp://secret.example/token", "key",
       "AuthTokenUrl must use http or https (it uses ftp)"},
      {"http://127.0.0.1:1", "http://u:p@x@secret.example", "key", "AuthTokenUrl" + kInvalid},
      {"http://127.0.0.1:1", "https://secret.example/\t", "key",
       "AuthTokenUrl must not contain a control character"},
      // The builder's refusals come first.
      {"ftp://secret.example", "ftp://secret.example", "", "APIKey must be provided"},
      {"HTTPS://127.0.0.1:1/api///", "", "key", ""},
      {"127.0.0.1:1/api", "http://127.0.0.1:1/oauth/token", "key", ""},
      // The token request is sent to its URL as it stands, query included.
      {"http://127.0.0.1:1/api", "http://127.0.0.1:1/oauth/token?tenant=a", "key", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.baseUrl + " " + c.tokenUrl);
    OpenServiceProvider provider(workers_.get_executor());
    try {
      provider.init(c.baseUrl, c.apiKey, "com.example.host", "1.2.3",
                    OAuth2Credentials::from("client", "", c.tokenUrl), system_, foreground_,
                    deviceInfo_);
      // An accepted URL must belong to a case with an empty message, and the api field must then
      // be set.
      EXPECT_EQ(c.message, "") << "init accepted";
      EXPECT_NE(provider.api(), nullptr);
      // Skips the unset check, because this provider was initialised.
      continue;
    } catch (const std::invalid_argument& e) {
      const std::string what = e.what();
      // For a parser refusal, "BaseUrl" plus kInvalid is 7 + 21 = 28 characters. The message must
      // then be at least 30 long, ending in ")", so the parser's reason in between is non-empty.
      if (c.message.ends_with(kInvalid)) {
        EXPECT_THAT(what, StartsWith(c.message));
        EXPECT_THAT(what, EndsWith(")"));
        EXPECT_GT(what.size(), c.message.size() + 1);
      } else {
        EXPECT_EQ(what, c.message);
      }
      // Each URL in the table carries the same marker text, and no refusal message may contain it.
      EXPECT_EQ(what.find("secret"), std::string::npos);
    }
    expectEveryFieldUnset(provider);
  }
}

// Construction must request reachability debugging once and build the log sink, keychain settings
// store and SQL driver. init must then leave the database, keychain and backend untouched.
TEST_F(ServiceProviderTest, ConstructionMakesThePlatformServicesAndTouchesNothingElse) {
  // Records every request it receives, so the last check can prove that init sent none.
  testbackend::TestBackend backend;
  OpenServiceProvider provider(workers_.get_executor());

  // The fake platform records each reachability-debug request; exactly one, with true, is expected
  // from construction.
  EXPECT_THAT(platform_->reachabilityDebugRequests(), ElementsAre(true));
  EXPECT_NE(std::dynamic_pointer_cast<IosDovraLogSink>(provider.logger()), nullptr);
  auto settings = std::dynamic_pointer_cast<KeychainSettingsStore>(provider.settings());
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->service(), "com.tandrel.shared.settings");
  EXPECT_EQ(provider.sqlDriver()->file(), dataFolder_.path() / "databases" / "Zentavo.Database.db");
  // The databases directory exists right after construction, while the database file itself is
  // still absent after init.
  EXPECT_TRUE(std::filesystem::is_directory(dataFolder_.path() / "databases"));

  init(provider, backend.baseUrl(), "key");
  EXPECT_FALSE(std::filesystem::exists(provider.sqlDriver()->file()));
  EXPECT_EQ(platform_->fakeKeychain().itemCount(), 0U);
  EXPECT_TRUE(backend.requests().empty());
}

// Compares shared pointers by identity, so each dependency reached through a different object must
// be the very instance the provider holds.
TEST_F(ServiceProviderTest, InitSharesOneInstanceOfEachObject) {
  OpenServiceProvider provider(workers_.get_executor());
  init(provider, "http://127.0.0.1:1", "key");

  // The fakes passed to init are stored as given, not copied or wrapped.
  EXPECT_EQ(provider.deviceInfoProvider(), deviceInfo_);
  EXPECT_EQ(provider.foregroundObserver(), foreground_);
  EXPECT_EQ(provider.systemObserver(), system_);

  const auto& identifiers = provider.identifiersRepository();
  const auto& send = provider.sendChecksForActionUseCase();
  auto devices = std::dynamic_pointer_cast<DefaultDeviceRepository>(provider.deviceRepository());
  ASSERT_NE(devices, nullptr);
  EXPECT_EQ(provider.setUserIdUseCase()->identifiersRepository(), identifiers);
  EXPECT_EQ(send->identifiersRepository(), identifiers);
  EXPECT_EQ(devices->identifiersRepository(), identifiers);
  EXPECT_EQ(send->deviceRepository(), provider.deviceRepository());
  EXPECT_EQ(send->checksRepository(), provider.checksRepository());
  EXPECT_EQ(send->systemObserver(), system_);
  EXPECT_EQ(provider.registerHardwareUseCase()->deviceRepository(), provider.deviceRepository());
  EXPECT_EQ(devices->remoteDataSource(), provider.remoteDataSource());
  EXPECT_EQ(devices->localDataSource(), provider.deviceLocalDataSource());
  // Takes the addresses of the three executors, which the getters return as references, so one
  // loop can compare each with the provider's dispatcher without copying them.
  for (const asio::any_io_executor* dispatcher :
       {&provider.registerHardwareUseCase()->dispatcher(), &send->dispatcher(),
        &provider.setUserIdUseCase()->dispatcher()}) {
    EXPECT_EQ(*dispatcher, provider.dispatcher());
  }
}

}  // namespace
}  // namespace zentavo::core
