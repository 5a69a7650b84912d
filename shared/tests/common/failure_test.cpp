/*
 * Tests the failure hierarchy: the fixed failures reached through static accessors, the
 * UnknownError and UnknownApiError objects made for each occurrence, and how a raised failure
 * travels as a thrown shared pointer, not as a std::exception, unless it is wrapped in
 * TandrelException. A table of accessor, kind and printed name drives the singleton checks. The
 * last test shows a failure's text ending up in an error CheckResult.
 */
#include "zentavo/shared/common/exceptions/failure.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/exceptions/tandrel_exception.hpp"
#include "zentavo/shared/common/models/check_result.hpp"

namespace zentavo::core::exceptions {
namespace {

// One table row: the accessor to call, the kind it must report and the name toString must print.
struct Singleton {
  const FailurePtr& (*get)();
  FailureKind kind;
  const char* text;
};

// Built once, on first call, as a function-local static. The accessors in the table are all
// distinct functions, and the equality check below relies on that to tell pairs apart.
const std::vector<Singleton>& singletons() {
  static const std::vector<Singleton> all = {
      {&Failure::NetworkConnection, FailureKind::NetworkConnection, "NetworkConnection"},
      {&Failure::ServerError, FailureKind::ServerError, "ServerError"},
      {&Failure::LocationPermissionDenied, FailureKind::LocationPermissionDenied,
       "LocationPermissionDenied"},
      {&Failure::LocationServicesDisabled, FailureKind::LocationServicesDisabled,
       "LocationServicesDisabled"},
      {&Failure::NoLocationAvailable, FailureKind::NoLocationAvailable, "NoLocationAvailable"},
      {&Failure::NotInitialized, FailureKind::NotInitialized, "NotInitialized"},
      {&Failure::DatabaseError, FailureKind::DatabaseError, "DatabaseError"},
      {&AuthFailure::NoActiveApiKey, FailureKind::NoActiveApiKey, "NoActiveApiKey"},
      {&Recipe::NoRecipeFoundFailure, FailureKind::NoRecipeFoundFailure, "NoRecipeFoundFailure"},
      {&Recipe::NoChecksAvailableFailure, FailureKind::NoChecksAvailableFailure,
       "NoChecksAvailableFailure"},
      {&Operation::EmptyCheckConfigurationFailure, FailureKind::EmptyCheckConfigurationFailure,
       "EmptyCheckConfigurationFailure"},
      {&Operation::CannotNavigateToProcMapsFailure, FailureKind::CannotNavigateToProcMapsFailure,
       "CannotNavigateToProcMapsFailure"},
  };
  return all;
}

TEST(InternalFailureTest, SingletonsPrintTheirSimpleNameAndExistOnce) {
  for (const auto& s : singletons()) {
    const FailurePtr& failure = s.get();
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->toString(), s.text);
    EXPECT_EQ(failure->kind(), s.kind) << s.text;
    EXPECT_EQ(failure->message(), std::nullopt) << s.text;
    EXPECT_EQ(failure->cause(), nullptr) << s.text;
    // A second call must return a pointer equal to the first, so each accessor hands out one
    // shared object.
    EXPECT_EQ(s.get(), failure) << s.text;
    for (const auto& other : singletons()) {
      // Two singletons compare equal exactly when they come from the same accessor, so no two
      // kinds are taken for one another by value.
      EXPECT_EQ(*failure == *other.get(), s.get == other.get) << s.text << " " << other.text;
    }
  }
}

TEST(InternalFailureTest, FamiliesAreToldApartByTheirType) {
  // dynamic_pointer_cast yields null unless the object derives from the target family, so a
  // non-null result proves membership and a null one proves exclusion.
  EXPECT_NE(std::dynamic_pointer_cast<const AuthFailure>(AuthFailure::NoActiveApiKey()), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<const Recipe>(Recipe::NoChecksAvailableFailure()), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<const Operation>(Operation::EmptyCheckConfigurationFailure()),
            nullptr);
  EXPECT_EQ(std::dynamic_pointer_cast<const AuthFailure>(Failure::NetworkConnection()), nullptr);
  EXPECT_EQ(std::dynamic_pointer_cast<const Recipe>(AuthFailure::NoActiveApiKey()), nullptr);
}

TEST(InternalFailureTest, UnknownErrorsCarryMessageAndCauseAndEqualOnlyThemselves) {
  const auto cause = std::make_exception_ptr(std::runtime_error("timeout"));
  const FailurePtr withMessage = std::make_shared<Failure::UnknownError>("timeout", cause);
  const FailurePtr twin = std::make_shared<Failure::UnknownError>("timeout", cause);
  const FailurePtr withoutMessage = std::make_shared<Failure::UnknownError>(std::nullopt, nullptr);
  const FailurePtr api = std::make_shared<Failure::UnknownApiError>("invalid-param: bad");

  EXPECT_EQ(withMessage->toString(), "UnknownError: timeout");
  EXPECT_EQ(withMessage->message(), "timeout");
  EXPECT_EQ(withMessage->cause(), cause);
  EXPECT_EQ(withMessage->kind(), FailureKind::UnknownError);
  // A missing message prints as the word null after the kind name.
  EXPECT_EQ(withoutMessage->toString(), "UnknownError: null");
  EXPECT_EQ(api->toString(), "UnknownApiError: invalid-param: bad");
  EXPECT_EQ(api->message(), "invalid-param: bad");
  EXPECT_EQ(api->kind(), FailureKind::UnknownApiError);
  // Two UnknownErrors with the same message and cause still differ, so here equality means
  // identity, not a comparison of fields.
  EXPECT_FALSE(*withMessage == *twin);
  EXPECT_TRUE(*withMessage == *withMessage);
}

TEST(InternalFailureTest, RaisedFailureEscapesGeneralExceptionHandlers) {
  bool caughtAsException = false;
  FailurePtr caught;
  try {
    try {
      // raise throws the FailurePtr itself, so the inner std::exception handler is skipped and the
      // outer handler receives the same singleton.
      raise(Failure::DatabaseError());
    } catch (const std::exception&) {
      caughtAsException = true;
    }
  } catch (const FailurePtr& failure) {
    caught = failure;
  }
  EXPECT_FALSE(caughtAsException);
  EXPECT_EQ(caught, Failure::DatabaseError());
}

TEST(InternalFailureTest, FailureHandlerCatchesNothingElse) {
  bool caughtAsFailure = false;
  try {
    try {
      // The reverse case: a handler for FailurePtr does not catch an ordinary exception.
      throw std::invalid_argument("x");
    } catch (const FailurePtr&) {
      caughtAsFailure = true;
    }
  } catch (const std::invalid_argument&) {
  }
  EXPECT_FALSE(caughtAsFailure);
}

TEST(InternalFailureTest, TandrelExceptionIsAGeneralExceptionNamedAfterItsFailure) {
  try {
    // The wrapper gives std::exception handlers a what() equal to the failure's name, and the
    // original pointer stays reachable through failure().
    throw TandrelException(Failure::DatabaseError());
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "DatabaseError");
    const auto* tandrel = dynamic_cast<const TandrelException*>(&error);
    ASSERT_NE(tandrel, nullptr);
    EXPECT_EQ(tandrel->failure(), Failure::DatabaseError());
  }
}

TEST(InternalFailureTest, ErrorResultCarriesTheFailureText) {
  const FailurePtr failure = std::make_shared<Failure::UnknownApiError>("gone");
  // errorResult builds an unsuccessful result whose text is the failure's toString, the kind name
  // followed by its message. The check type, number and trigger pass through unchanged.
  EXPECT_EQ(
      CheckResult::errorResult(CheckType::MOCK_LOCATION_FLAGS, *failure, 12, TriggeredBy::USER),
      CheckResult(false, CheckType::MOCK_LOCATION_FLAGS, "UnknownApiError: gone", 12,
                  TriggeredBy::USER));
}

}  // namespace
}  // namespace zentavo::core::exceptions
