/*
 * Turns a caught exception pointer into text by rethrowing it inside a try block and catching it
 * again, which gives both its message and, through the C++ ABI, its dynamic type; simpleName()
 * cuts that type's demangled name down to its last scope part.
 */
#include "backend/client/exception_text.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace zentavo::client {
namespace {

// "zentavo::client::HttpTransportError" -> "HttpTransportError"; template arguments are kept.
std::string simpleName(const std::type_info* type) {
  if (type == nullptr)
    return "unknown exception";
  int status = 0;
  // The demangler allocates the buffer with malloc, so free releases it; a nonzero status falls
  // back to the raw type name.
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type->name();
  size_t end = name.find('<');
  // The "::" is searched only before the first "<", so "std::vector<a::B>" gives "vector<a::B>".
  size_t cut = name.rfind("::", end == std::string::npos ? std::string::npos : end);
  return cut == std::string::npos ? name : name.substr(cut + 2);
}

}  // namespace

std::string exceptionText(const std::exception_ptr& exception) {
  if (!exception)
    return "null";
  try {
    std::rethrow_exception(exception);
  } catch (const std::exception& e) {
    // This reports the thrown object's dynamic type, not the catch clause's static type.
    return simpleName(abi::__cxa_current_exception_type()) + ": " + e.what();
  } catch (...) {
    return simpleName(abi::__cxa_current_exception_type());
  }
}

std::optional<std::string> exceptionMessage(const std::exception_ptr& exception) {
  if (!exception)
    return std::nullopt;
  try {
    std::rethrow_exception(exception);
  } catch (const std::exception& e) {
    return std::string(e.what());
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace zentavo::client
