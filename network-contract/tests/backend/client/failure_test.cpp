/*
 * Checks the text forms and equality of the client's failure types and credentials. An ApiFailure
 * wraps an ErrorResponse and compares by its fields, with no message and no cause. An
 * UnknownFailure carries an optional message and an exception_ptr cause, and it compares by
 * identity. The exceptionText and exceptionMessage helpers are also checked, along with the
 * OAuth2Credentials text forms, which mask the secret.
 */
#include "zentavo/network-contract/backend/client/failure.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "backend/client/exception_text.hpp"
#include "zentavo/network-contract/backend/client/oauth2_credentials.hpp"

namespace zentavo::client {
namespace {

// Turns an exception object into an exception_ptr, as if it had been thrown and caught, so it can
// serve as a failure's cause.
template <class E>
std::exception_ptr caught(const E& e) {
  return std::make_exception_ptr(e);
}

TEST(FailureTest, TextForms) {
  struct Case {
    Failure failure;
    std::string text;
  };
  // A missing message or a null cause prints as "null", and a cause prints as its type name, a
  // colon and its what() text.
  for (const auto& c :
       std::vector<Case>{{ApiFailure(ErrorResponse("error-500", "")),
                          "ApiFailure(error=ErrorResponse(errorCode=error-500, description=))"},
                         {UnknownFailure("m", nullptr), "m - null"},
                         {UnknownFailure(std::nullopt, nullptr), "null - null"},
                         {UnknownFailure("boom", caught(std::runtime_error("boom"))),
                          "boom - runtime_error: boom"}})
    EXPECT_EQ(c.failure.toString(), c.text);
}

TEST(FailureTest, ApiFailuresAreEqualByErrorUnknownFailuresByIdentity) {
  Failure a = ApiFailure(ErrorResponse("x", "d"));
  EXPECT_EQ(a, Failure(ApiFailure(ErrorResponse("x", "d"))));
  EXPECT_NE(a, Failure(ApiFailure(ErrorResponse("x", "e"))));
  EXPECT_EQ(a.message(), std::nullopt);
  EXPECT_EQ(a.cause(), nullptr);

  auto cause = caught(std::runtime_error("c"));
  UnknownFailure u("m", cause);
  UnknownFailure copy = u;
  EXPECT_EQ(u, copy);
  // The message and cause pointer are the same, yet the failures differ: only a copy of the same
  // UnknownFailure is equal to it.
  EXPECT_NE(u, UnknownFailure("m", cause));
  EXPECT_NE(Failure(u), a);
  EXPECT_EQ(Failure(u).message(), "m");
  EXPECT_EQ(Failure(u).cause(), cause);
}

TEST(FailureTest, ExceptionTextNamesTheType) {
  EXPECT_EQ(exceptionText(caught(std::invalid_argument("bad"))), "invalid_argument: bad");
  // A thrown value that is not a std::exception has no what() text, so its text is just the type
  // name and it has no message.
  EXPECT_EQ(exceptionText(std::make_exception_ptr(42)), "int");
  EXPECT_EQ(exceptionMessage(std::make_exception_ptr(42)), std::nullopt);
  EXPECT_EQ(exceptionText(nullptr), "null");
}

TEST(ClientOAuth2CredentialsTest, TextFormsMaskTheSecretAndEqualityIsFieldWise) {
  OAuth2Credentials empty;
  OAuth2Credentials full = OAuth2Credentials::FullCredentials{"id", "s3cr3t", "https://a/t"};
  EXPECT_EQ(empty.toString(), "Empty");
  EXPECT_EQ(empty, OAuth2Credentials(OAuth2Credentials::Empty{}));
  EXPECT_EQ(full.toString(),
            "FullCredentials(clientId=id, clientSecret=***, authServerUrl=https://a/t)");
  // A password in the URL's user info is masked as well as the client secret, while the user name
  // stays readable.
  const OAuth2Credentials withPassword =
      OAuth2Credentials::FullCredentials{"id", "s3cr3t", "https://u:pw@a/t"};
  EXPECT_EQ(withPassword.toString(),
            "FullCredentials(clientId=id, clientSecret=***, authServerUrl=https://u:***@a/t)");
  EXPECT_EQ(full,
            OAuth2Credentials(OAuth2Credentials::FullCredentials{"id", "s3cr3t", "https://a/t"}));
  EXPECT_NE(full,
            OAuth2Credentials(OAuth2Credentials::FullCredentials{"id", "other", "https://a/t"}));
  EXPECT_NE(full, empty);
}

}  // namespace
}  // namespace zentavo::client
