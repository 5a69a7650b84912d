/*
 * Tests the public form of failures and credentials. toPublicFailure must keep the network,
 * server, not-initialised and missing-API-key kinds and turn every other internal failure,
 * including null, into UnknownError. Public Failure values must print their simple name and
 * compare equal only by kind. The OAuth2Credentials tests cover when from gives Empty, the
 * byte-for-byte conversion to the client's credential type and a text form that masks the secret.
 * The observer tests cover the per-call and shared empty callbacks.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "zentavo/shared/core/error_callback.hpp"
#include "zentavo/shared/core/failure.hpp"
#include "zentavo/shared/core/fraudulent_check_observer.hpp"
#include "zentavo/shared/core/oauth2_credentials.hpp"
#include "zentavo/shared/core/util/device_info_provider.hpp"
#include "zentavo/shared/core/util/foreground_observer.hpp"
#include "zentavo/shared/core/util/system_observer.hpp"

namespace zentavo::core {
namespace {

namespace ex = exceptions;

TEST(PublicFailureTest, InternalFailuresMapToTheirPublicKind) {
  const struct {
    ex::FailurePtr internal;
    Failure expected;
  } cases[] = {
      {ex::Failure::NetworkConnection(), Failure::NetworkConnection()},
      {ex::AuthFailure::NoActiveApiKey(), Failure::NoActiveApiKey()},
      {ex::Failure::ServerError(), Failure::ServerError()},
      {ex::Failure::NotInitialized(), Failure::NotInitialized()},
      {ex::Failure::DatabaseError(), Failure::UnknownError()},
      {ex::Failure::LocationPermissionDenied(), Failure::UnknownError()},
      {ex::Failure::LocationServicesDisabled(), Failure::UnknownError()},
      {ex::Failure::NoLocationAvailable(), Failure::UnknownError()},
      {std::make_shared<ex::Failure::UnknownError>("x", nullptr), Failure::UnknownError()},
      {std::make_shared<ex::Failure::UnknownApiError>("x"), Failure::UnknownError()},
      {ex::Recipe::NoRecipeFoundFailure(), Failure::UnknownError()},
      {ex::Recipe::NoChecksAvailableFailure(), Failure::UnknownError()},
      {ex::Operation::EmptyCheckConfigurationFailure(), Failure::UnknownError()},
      {ex::Operation::CannotNavigateToProcMapsFailure(), Failure::UnknownError()},
      {nullptr, Failure::UnknownError()},
  };
  // The internal failure, or "null", is printed beside a mismatch so the failing case can be
  // identified.
  for (const auto& c : cases) {
    EXPECT_EQ(toPublicFailure(c.internal), c.expected)
        << (c.internal ? c.internal->toString() : "null");
  }
}

TEST(PublicFailureTest, KindsPrintTheirSimpleNameAndEqualByKind) {
  const Failure all[] = {
      Failure::NetworkConnection(),    Failure::ServerError(),
      Failure::NotInitialized(),       Failure::NoActiveApiKey(),
      Failure::NoRecipeFoundFailure(), Failure::NoChecksAvailableFailure(),
      Failure::UnknownError(),
  };
  const char* names[] = {"NetworkConnection", "ServerError",          "NotInitialized",
                         "NoActiveApiKey",    "NoRecipeFoundFailure", "NoChecksAvailableFailure",
                         "UnknownError"};
  for (std::size_t i = 0; i < std::size(all); ++i) {
    EXPECT_EQ(all[i].toString(), names[i]);
    for (std::size_t j = 0; j < std::size(all); ++j) {
      // Each kind equals only itself, checked over all 49 ordered pairs of the seven kinds.
      EXPECT_EQ(all[i] == all[j], i == j);
    }
  }
}

TEST(OAuth2CredentialsTest, FromIsEmptyOnlyWhenAllThreeTextsAreEmpty) {
  // Only three empty texts give Empty; any non-empty text, even a URL alone, gives Full with the
  // texts as given.
  EXPECT_EQ(OAuth2Credentials::from("", "", ""), OAuth2Credentials(OAuth2Credentials::Empty{}));
  EXPECT_TRUE(OAuth2Credentials::from("", "", "").isEmpty());
  const OAuth2Credentials onlyUrl = OAuth2Credentials::from("", "", "https://auth/token");
  ASSERT_NE(onlyUrl.full(), nullptr);
  EXPECT_EQ(*onlyUrl.full(), OAuth2Credentials::Full("", "", "https://auth/token"));
  // A single space counts as non-empty, because the texts are not trimmed.
  EXPECT_EQ(*OAuth2Credentials::from(" ", "", "").full(), OAuth2Credentials::Full(" ", "", ""));
}

TEST(OAuth2CredentialsTest, RemoteCredentialsKeepTheTextsByteForByte) {
  using Remote = client::OAuth2Credentials;
  struct Case {
    OAuth2Credentials credentials;
    Remote remote;
  };
  // Whitespace, punctuation and a newline must reach the remote type unchanged, and empty texts
  // inside Full must stay Full rather than become Empty.
  const Case cases[] = {
      {OAuth2Credentials::Empty{}, Remote::Empty{}},
      {OAuth2Credentials::Full("id", "s3cr3t", "https://auth/token"),
       Remote::FullCredentials{"id", "s3cr3t", "https://auth/token"}},
      {OAuth2Credentials::Full("", "", ""), Remote::FullCredentials{"", "", ""}},
      {OAuth2Credentials::Full(" id ", "p@ss word\n", "x"),
       Remote::FullCredentials{" id ", "p@ss word\n", "x"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.credentials.toRemoteOauth2Credentials(), c.remote);
  }
}

TEST(OAuth2CredentialsTest, TextFormNeverShowsTheSecret) {
  const OAuth2Credentials credentials = OAuth2Credentials::Full("id", "s3cr3t", "https://a/t");
  EXPECT_EQ(credentials.toString(),
            "Full(clientId=id, clientSecret=****, authTokenUrl=https://a/t)");
  EXPECT_EQ(OAuth2Credentials::Full("id", "s3cr3t", "u:pa55@h:1/t").toString(),
            "Full(clientId=id, clientSecret=****, authTokenUrl=http://u:***@h:1/t)");
  EXPECT_EQ(OAuth2Credentials(OAuth2Credentials::Empty{}).toString(), "Empty");
}

TEST(ObserverTest, EmptyErrorCallbacksAreDistinctAndEmptyObserverIsShared) {
  // ErrorCallback::empty returns a new object on each call, so two of them are unequal, while
  // FraudulentCheckObserver::empty returns one shared object; calling any of these must simply
  // return.
  const auto first = ErrorCallback::empty();
  const auto second = ErrorCallback::empty();
  EXPECT_NE(first, second);
  first->onError(Failure::UnknownError());
  EXPECT_EQ(FraudulentCheckObserver::empty(), FraudulentCheckObserver::empty());
  FraudulentCheckObserver::empty()->onSuccess(Action::SAFE, "ticket");
  FraudulentCheckObserver::empty()->onError(Failure::NetworkConnection());
}

}  // namespace
}  // namespace zentavo::core
