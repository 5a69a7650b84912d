/*
 * Names the back end's error codes and maps each to the text it sends, all usable at compile time.
 * code() translates one enumerator through a switch, and errorCodesEntries() lists every
 * enumerator in declared order, so a caller can walk the list and compare each code() with a
 * received "error_code" text. The enum, the switch and the array must be kept in step by hand
 * whenever an entry is added or removed.
 */
#pragma once

#include <array>
#include <string_view>

namespace zentavo::client {

// The error codes the back end defines, as it sends them in "error_code". An error code stays a
// text from the wire to the core; this list only names the texts. Three codes do not follow the
// entry names (MISSING_RECIPE_LIST_FOR_APPLICATION, DB_MISSING_CONFIGURATION, UNKNOWN_ERROR).
enum class ErrorCodes {
  INVALID_PARAM,
  NOT_FOUND,
  UNKNOWN_DATABASE_ERROR,
  DB_CONSTRAINT_VIOLATION,
  DB_MULTIPLE_ENTITIES,
  MISSING_REQUIRED_FIELD,
  FORBIDDEN_USER,
  FIELD_VALUE_MISMATCH,
  MULTIPLE_RECIPE_ACTION,
  DUPLICATE_ORDER_VALUE_IN_RECIPE,
  INGREDIENT_ORDER_OUT_OF_RANGE,
  DUPLICATE_INGREDIENT_TYPE_IN_RECIPE_INGREDIENTS,
  INVALID_OPERATION_TYPE_IN_FIRST_INGREDIENT,
  INVALID_OPERATION_TYPE_IN_NON_FIRST_INGREDIENT,
  // Sent as "missing-recipe-list-for-current-application", with a word the entry name lacks, so a
  // text derived from the entry name would not match what the back end sends.
  MISSING_RECIPE_LIST_FOR_APPLICATION,
  TICKET_GENERATION_FAILED,
  TICKET_VERIFICATION_FAILED,
  RECIPE_EVALUATION_FAILED,
  INVALID_FILE,
  DB_MIGRATION_FAILED,
  DB_MISSING_CONFIGURATION,
  DB_COLUMNS_MISMATCH,
  CONFIGURATION_NOT_ALLOWED,
  UNKNOWN_ERROR,
};

// The text the back end sends for `errorCode`.
constexpr std::string_view code(ErrorCodes errorCode) noexcept {
  // Most cases lower-case the entry name and turn each "_" into "-", so INVALID_PARAM gives
  // "invalid-param". With no default case, a compiler that checks switch coverage can flag a new
  // enumerator that was left out here.
  switch (errorCode) {
    case ErrorCodes::INVALID_PARAM:
      return "invalid-param";
    case ErrorCodes::NOT_FOUND:
      return "not-found";
    case ErrorCodes::UNKNOWN_DATABASE_ERROR:
      return "unknown-database-error";
    case ErrorCodes::DB_CONSTRAINT_VIOLATION:
      return "db-constraint-violation";
    case ErrorCodes::DB_MULTIPLE_ENTITIES:
      return "db-multiple-entities";
    case ErrorCodes::MISSING_REQUIRED_FIELD:
      return "missing-required-field";
    case ErrorCodes::FORBIDDEN_USER:
      return "forbidden-user";
    case ErrorCodes::FIELD_VALUE_MISMATCH:
      return "field-value-mismatch";
    case ErrorCodes::MULTIPLE_RECIPE_ACTION:
      return "multiple-recipe-action";
    case ErrorCodes::DUPLICATE_ORDER_VALUE_IN_RECIPE:
      return "duplicate-order-value-in-recipe";
    case ErrorCodes::INGREDIENT_ORDER_OUT_OF_RANGE:
      return "ingredient-order-out-of-range";
    case ErrorCodes::DUPLICATE_INGREDIENT_TYPE_IN_RECIPE_INGREDIENTS:
      return "duplicate-ingredient-type-in-recipe-ingredients";
    case ErrorCodes::INVALID_OPERATION_TYPE_IN_FIRST_INGREDIENT:
      return "invalid-operation-type-in-first-ingredient";
    case ErrorCodes::INVALID_OPERATION_TYPE_IN_NON_FIRST_INGREDIENT:
      return "invalid-operation-type-in-non-first-ingredient";
    case ErrorCodes::MISSING_RECIPE_LIST_FOR_APPLICATION:
      return "missing-recipe-list-for-current-application";
    case ErrorCodes::TICKET_GENERATION_FAILED:
      return "ticket-generation-failed";
    case ErrorCodes::TICKET_VERIFICATION_FAILED:
      return "ticket-verification-failed";
    case ErrorCodes::RECIPE_EVALUATION_FAILED:
      return "recipe-evaluation-failed";
    case ErrorCodes::INVALID_FILE:
      return "invalid-file";
    case ErrorCodes::DB_MIGRATION_FAILED:
      return "db-migration-failed";
    case ErrorCodes::DB_MISSING_CONFIGURATION:
      return "db-configuration-missing";
    case ErrorCodes::DB_COLUMNS_MISMATCH:
      return "db-columns-mismatch";
    case ErrorCodes::CONFIGURATION_NOT_ALLOWED:
      return "configuration-not-allowed";
    case ErrorCodes::UNKNOWN_ERROR:
      return "unknown";
  }
  // Reached only for a value outside the enumerators, such as one cast from an integer. The caller
  // then gets an empty view, which equals none of the texts the switch returns.
  return {};
}

// The entries in declared order.
constexpr std::array<ErrorCodes, 24> errorCodesEntries() noexcept {
  // The size 24 must equal the enumerator count. With fewer initialisers than the size, the
  // remaining slots are value-initialised to the enumerator of value zero, INVALID_PARAM, which
  // would then be listed twice. More initialisers than the size fail to compile.
  return {ErrorCodes::INVALID_PARAM,
          ErrorCodes::NOT_FOUND,
          ErrorCodes::UNKNOWN_DATABASE_ERROR,
          ErrorCodes::DB_CONSTRAINT_VIOLATION,
          ErrorCodes::DB_MULTIPLE_ENTITIES,
          ErrorCodes::MISSING_REQUIRED_FIELD,
          ErrorCodes::FORBIDDEN_USER,
          ErrorCodes::FIELD_VALUE_MISMATCH,
          ErrorCodes::MULTIPLE_RECIPE_ACTION,
          ErrorCodes::DUPLICATE_ORDER_VALUE_IN_RECIPE,
          ErrorCodes::INGREDIENT_ORDER_OUT_OF_RANGE,
          ErrorCodes::DUPLICATE_INGREDIENT_TYPE_IN_RECIPE_INGREDIENTS,
          ErrorCodes::INVALID_OPERATION_TYPE_IN_FIRST_INGREDIENT,
          ErrorCodes::INVALID_OPERATION_TYPE_IN_NON_FIRST_INGREDIENT,
          ErrorCodes::MISSING_RECIPE_LIST_FOR_APPLICATION,
          ErrorCodes::TICKET_GENERATION_FAILED,
          ErrorCodes::TICKET_VERIFICATION_FAILED,
          ErrorCodes::RECIPE_EVALUATION_FAILED,
          ErrorCodes::INVALID_FILE,
          ErrorCodes::DB_MIGRATION_FAILED,
          ErrorCodes::DB_MISSING_CONFIGURATION,
          ErrorCodes::DB_COLUMNS_MISMATCH,
          ErrorCodes::CONFIGURATION_NOT_ALLOWED,
          ErrorCodes::UNKNOWN_ERROR};
}

}  // namespace zentavo::client
