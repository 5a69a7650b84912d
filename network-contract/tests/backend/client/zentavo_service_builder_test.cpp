#include "zentavo/network-contract/backend/client/zentavo_service_builder.hpp"

#include <gtest/gtest.h>

#include "backend/client/default_logger.hpp"
#include "backend/client/zentavo_service.hpp"
#include "zentavo/network-contract/backend/client/default_api_service.hpp"
#include "zentavo/network-contract/backend/client/http/curl_http_engine.hpp"
#include "zentavo/network-contract/testing/counting_engine.hpp"
#include "zentavo/network-contract/testing/service_harness.hpp"

namespace zentavo::client {
namespace {

using fakes::ServiceHarness;
using testbackend::Route;

const DefaultApiService& defaultServiceOf(const std::shared_ptr<ApiService>& service) {
  auto* wrapper = dynamic_cast<ZentavoService*>(service.get());
  EXPECT_NE(wrapper, nullptr);
  auto* inner = dynamic_cast<DefaultApiService*>(wrapper->service().get());
  EXPECT_NE(inner, nullptr);
  return *inner;
}

TEST(ZentavoServiceBuilderTest, RefusesIncompleteSettingsInOrder) {
  struct Case {
    std::string baseUrl;
    std::string apiKey;
    bool settings;
    std::string message;
  };
  for (const auto& c : std::vector<Case>{{"", "", false, "BaseUrl must be provided"},
                                         {"", "k", true, "BaseUrl must be provided"},
                                         {"http://h", "", false, "APIKey must be provided"},
                                         {"http://h", "k", false, "Settings must be provided"},
                                         {"///", "k", false, "Settings must be provided"}}) {
    ZentavoServiceBuilder builder;
    builder.baseUrl(c.baseUrl).apiKey(c.apiKey);
    if (c.settings)
      builder.settings(std::make_shared<fakes::FakeSettingsStore>());
    try {
      (void)builder.build();
      ADD_FAILURE() << "built with " << c.message;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(ZentavoServiceBuilderTest, BlankTextsPass) {
  auto service = ZentavoServiceBuilder()
                     .baseUrl(" ")
                     .apiKey(" ")
                     .settings(std::make_shared<fakes::FakeSettingsStore>())
                     .build();
  const auto& fields = defaultServiceOf(service).fields();
  EXPECT_EQ(fields.baseUrl, " ");
  EXPECT_EQ(fields.apiKey, " ");
  EXPECT_EQ(fields.packageName, "");
}

TEST(ZentavoServiceBuilderTest, NormalisesOnlyTrailingSlashes) {
  struct Case {
    std::string url;
    std::string normalised;
  };
  for (const auto& c :
       std::vector<Case>{{"https://api.example.com///", "https://api.example.com"},
                         {"https://api.example.com/v1", "https://api.example.com/v1"},
                         {"https://h/a//b/", "https://h/a//b"},
                         {"///", ""},
                         {" /", " "}})
    EXPECT_EQ(ZentavoServiceBuilder::normaliseBaseUrl(c.url), c.normalised) << c.url;
}

TEST(ZentavoServiceBuilderTest, BaseUrlOfSlashesOnlyCallsTheBarePath) {
  auto url = std::make_shared<std::string>();
  auto engine = std::make_shared<fakes::CountingEngine>([url](const HttpRequest& request) {
    *url = request.url;
    return HttpResponse{200, {}, R"({"action":"SAFE","ticket":"t"})", std::nullopt};
  });
  auto service = ZentavoServiceBuilder()
                     .baseUrl("///")
                     .apiKey("k")
                     .packageName("p")
                     .appVersion("v")
                     .settings(std::make_shared<fakes::FakeSettingsStore>())
                     .engine(engine)
                     .build();
  ASSERT_TRUE(service->check({}, {}).has_value());
  EXPECT_EQ(*url, "/device/p/v/check");
}

TEST(ZentavoServiceBuilderTest, DefaultsAndSettingsReachTheService) {
  auto store = std::make_shared<fakes::FakeSettingsStore>();
  auto service = ZentavoServiceBuilder().baseUrl("http://h/").apiKey("k").settings(store).build();
  const auto& inner = defaultServiceOf(service);
  EXPECT_EQ(inner.fields().baseUrl, "http://h");
  EXPECT_EQ(inner.fields().logger, DefaultLogger::instance());
  EXPECT_EQ(inner.fields().settings, store);
  EXPECT_TRUE(inner.fields().oAuth2Credentials.isEmpty());
  EXPECT_TRUE(inner.fields().loggingEnabled);
  EXPECT_EQ(inner.apiClient().config().logger, DefaultLogger::instance());
  EXPECT_EQ(inner.apiClient().config().bearerAuth, nullptr);
  // Without an engine each client gets its own default transport.
  EXPECT_NE(dynamic_cast<CurlHttpEngine*>(inner.apiClient().engine().get()), nullptr);
  EXPECT_NE(dynamic_cast<CurlHttpEngine*>(inner.tokenClient().engine().get()), nullptr);
}

TEST(ZentavoServiceBuilderTest, BothClientsUseTheGivenEngine) {
  ServiceHarness harness(true);
  auto engine = std::make_shared<fakes::CountingEngine>(std::make_shared<CurlHttpEngine>());
  auto service = harness.builder().oAuth2Credentials(harness.credentials()).engine(engine).build();
  ASSERT_TRUE(service->check({}, {}).has_value());
  // Refused, token request, sent once more: three requests, all through the one engine.
  EXPECT_EQ(engine->requests(), 3);
  EXPECT_EQ(harness.backend.count(Route::Token), 1u);
  const auto& inner = defaultServiceOf(service);
  EXPECT_EQ(inner.apiClient().engine(), engine);
  EXPECT_EQ(inner.tokenClient().engine(), engine);
  EXPECT_NE(inner.apiClient().config().bearerAuth, nullptr);
  EXPECT_EQ(inner.tokenClient().config().bearerAuth, nullptr);
}

TEST(ZentavoServiceBuilderTest, EachBuildMakesNewServicesSharingTheSettingsObjects) {
  ServiceHarness harness;
  auto builder = harness.builder().loggingEnabled(false);
  auto first = builder.build();
  auto second = builder.build();
  const auto& a = defaultServiceOf(first);
  const auto& b = defaultServiceOf(second);
  EXPECT_NE(&a, &b);
  EXPECT_NE(&a.apiClient(), &b.apiClient());
  EXPECT_EQ(a.fields().settings, b.fields().settings);
  EXPECT_EQ(a.fields().logger, b.fields().logger);
  EXPECT_EQ(a.apiClient().config().logger, nullptr);
}

}  // namespace
}  // namespace zentavo::client
