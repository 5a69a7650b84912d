#pragma once

// Result<T, E>: either a value or a failure, shaped like std::expected so that it can be replaced
// by it once every toolchain the project builds with has one. Every seam that hands back an
// expected failure returns a Result; expected failures are never thrown across such a seam.
//
// A Result is a plain value type: it is as thread-safe as T and E are.

#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>

namespace zentavo {

// Wraps a failure so that Result's constructor can tell it from a value (std::unexpected's role).
template <class E>
class Unexpected {
 public:
  constexpr explicit Unexpected(const E& error) : error_(error) {}
  constexpr explicit Unexpected(E&& error) : error_(std::move(error)) {}

  constexpr const E& error() const& noexcept { return error_; }
  constexpr E& error() & noexcept { return error_; }
  constexpr E&& error() && noexcept { return std::move(error_); }

 private:
  E error_;
};

template <class E>
Unexpected(E) -> Unexpected<E>;

// Raised by value() when the Result holds a failure.
class BadResultAccess : public std::logic_error {
 public:
  BadResultAccess() : std::logic_error("Result holds a failure, not a value") {}
};

template <class T, class E>
class [[nodiscard]] Result {
 public:
  using value_type = T;
  using error_type = E;

  template <class U = T, std::enable_if_t<std::is_default_constructible_v<U>, int> = 0>
  constexpr Result() : state_(std::in_place_index<0>) {}

  template <class U = T,
            std::enable_if_t<std::is_constructible_v<T, U&&> &&
                                 !std::is_same_v<std::remove_cvref_t<U>, Result> &&
                                 !std::is_same_v<std::remove_cvref_t<U>, Unexpected<E>>,
                             int> = 0>
  constexpr Result(U&& value) : state_(std::in_place_index<0>, std::forward<U>(value)) {}

  template <class G, std::enable_if_t<std::is_constructible_v<E, const G&>, int> = 0>
  constexpr Result(const Unexpected<G>& failure)
      : state_(std::in_place_index<1>, failure.error()) {}

  template <class G, std::enable_if_t<std::is_constructible_v<E, G&&>, int> = 0>
  constexpr Result(Unexpected<G>&& failure)
      : state_(std::in_place_index<1>, std::move(failure).error()) {}

  constexpr bool has_value() const noexcept { return state_.index() == 0; }

  constexpr const T& value() const& {
    if (!has_value())
      throw BadResultAccess();
    return std::get<0>(state_);
  }
  constexpr T& value() & {
    if (!has_value())
      throw BadResultAccess();
    return std::get<0>(state_);
  }
  constexpr T&& value() && {
    if (!has_value())
      throw BadResultAccess();
    return std::get<0>(std::move(state_));
  }

  constexpr const E& error() const& { return std::get<1>(state_); }
  constexpr E& error() & { return std::get<1>(state_); }
  constexpr E&& error() && { return std::get<1>(std::move(state_)); }

  constexpr const T& operator*() const& { return std::get<0>(state_); }
  constexpr T& operator*() & { return std::get<0>(state_); }
  constexpr T&& operator*() && { return std::get<0>(std::move(state_)); }
  constexpr const T* operator->() const { return &std::get<0>(state_); }
  constexpr T* operator->() { return &std::get<0>(state_); }

  template <class U>
  constexpr T value_or(U&& fallback) const& {
    return has_value() ? std::get<0>(state_) : static_cast<T>(std::forward<U>(fallback));
  }

  friend constexpr bool operator==(const Result& a, const Result& b) {
    return a.state_ == b.state_;
  }

 private:
  std::variant<T, E> state_;
};

// Result of an operation that yields nothing but may fail.
template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  using value_type = void;
  using error_type = E;

  constexpr Result() = default;

  template <class G, std::enable_if_t<std::is_constructible_v<E, const G&>, int> = 0>
  constexpr Result(const Unexpected<G>& failure) : error_(failure.error()), failed_(true) {}

  template <class G, std::enable_if_t<std::is_constructible_v<E, G&&>, int> = 0>
  constexpr Result(Unexpected<G>&& failure) : error_(std::move(failure).error()), failed_(true) {}

  constexpr bool has_value() const noexcept { return !failed_; }
  constexpr void value() const {
    if (failed_)
      throw BadResultAccess();
  }
  // On a success these raise std::bad_variant_access, as Result<T, E>::error() does.
  constexpr const E& error() const& {
    if (!failed_)
      throw std::bad_variant_access();
    return *error_;
  }
  constexpr E& error() & {
    if (!failed_)
      throw std::bad_variant_access();
    return *error_;
  }
  constexpr E&& error() && {
    if (!failed_)
      throw std::bad_variant_access();
    return std::move(*error_);
  }

 private:
  std::optional<E> error_;
  bool failed_ = false;
};

}  // namespace zentavo
