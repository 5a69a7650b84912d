/*
 * Tests that toSDKFailure maps client failures to SDK failures. An API failure is matched on its
 * exact error code: only "forbidden-user" becomes NoActiveApiKey, and any other code becomes an
 * UnknownApiError that joins the code and the description. An unknown failure keeps its optional
 * message and its exception cause. The unknown kinds are built fresh on each call, so two results
 * never compare equal.
 */
#include "common/exceptions/to_sdk_failure.hpp"

#include <gtest/gtest.h>

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

namespace zentavo::core::exceptions {
namespace {

// Wraps the code and description in an ErrorResponse inside an ApiFailure, so every case enters
// toSDKFailure the same way.
client::Failure apiFailure(std::string code, std::string description) {
  return client::ApiFailure(client::ErrorResponse(std::move(code), std::move(description)));
}

TEST(ToSdkFailureTest, MapsApiFailuresByTheirExactErrorCode) {
  struct Case {
    std::string code;
    std::string description;
    FailureKind kind;
    const char* text;
  };
  // Changing the case of "forbidden-user" or adding a trailing space falls through to
  // UnknownApiError, so the match is exact. The text is "UnknownApiError: <code>: <description>",
  // and empty parts keep their separators, as in "UnknownApiError: : ".
  const Case cases[] = {
      {"forbidden-user", "key revoked", FailureKind::NoActiveApiKey, "NoActiveApiKey"},
      {"forbidden-user", "", FailureKind::NoActiveApiKey, "NoActiveApiKey"},
      {"Forbidden-User", "d", FailureKind::UnknownApiError, "UnknownApiError: Forbidden-User: d"},
      {"forbidden-user ", "d", FailureKind::UnknownApiError, "UnknownApiError: forbidden-user : d"},
      {"invalid-param", "bad seed", FailureKind::UnknownApiError,
       "UnknownApiError: invalid-param: bad seed"},
      {"error-503", "", FailureKind::UnknownApiError, "UnknownApiError: error-503: "},
      {"", "", FailureKind::UnknownApiError, "UnknownApiError: : "},
  };
  for (const auto& c : cases) {
    const FailurePtr failure = toSDKFailure(apiFailure(c.code, c.description));
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->kind(), c.kind) << c.code;
    EXPECT_EQ(failure->toString(), c.text);
    EXPECT_EQ(failure->cause(), nullptr);
  }
  // The result must also equal the value that AuthFailure::NoActiveApiKey() itself returns.
  EXPECT_EQ(toSDKFailure(apiFailure("forbidden-user", "x")), AuthFailure::NoActiveApiKey());
}

TEST(ToSdkFailureTest, UnknownFailureKeepsMessageAndCause) {
  const auto cause = std::make_exception_ptr(std::runtime_error("Connection refused"));
  struct Case {
    std::optional<std::string> message;
    std::exception_ptr cause;
    const char* text;
  };
  // An absent message prints as "null". An empty message leaves nothing after "UnknownError: ".
  const Case cases[] = {
      {"Connection refused", cause, "UnknownError: Connection refused"},
      {std::nullopt, nullptr, "UnknownError: null"},
      {"", nullptr, "UnknownError: "},
  };
  for (const auto& c : cases) {
    const FailurePtr failure = toSDKFailure(client::UnknownFailure(c.message, c.cause));
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->kind(), FailureKind::UnknownError);
    EXPECT_EQ(failure->message(), c.message);
    EXPECT_EQ(failure->cause(), c.cause);
    EXPECT_EQ(failure->toString(), c.text);
  }
}

TEST(ToSdkFailureTest, UnknownKindsAreNewEachTime) {
  const client::Failure api = apiFailure("not-found", "");
  const client::Failure unknown = client::UnknownFailure("m", nullptr);
  // This compares the pointed-to failures, not the pointers, so even the same input must not give
  // equal unknown failures.
  EXPECT_FALSE(*toSDKFailure(api) == *toSDKFailure(api));
  EXPECT_FALSE(*toSDKFailure(unknown) == *toSDKFailure(unknown));
}

}  // namespace
}  // namespace zentavo::core::exceptions
