/*
 * Result<T> holds either a T (variant index 0) or an Error (index 1), so ok() only checks the
 * index. Result<void> keeps just a message and a failure flag. [[nodiscard]] makes the compiler
 * warn when a returned Result is ignored.
 */
#pragma once
// A value or an error text, shaped like std::expected. Errors at command
// boundaries travel as these; exceptions stay inside modules.

#include <string>
#include <utility>
#include <variant>

namespace platform {

struct Error {
  std::string message;
};

inline Error make_error(std::string message) { return Error{std::move(message)}; }

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : data_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : data_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return data_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // std::get throws std::bad_variant_access when value() is called on an error, and when error()
  // is called on a success.
  T& value() & { return std::get<0>(data_); }
  const T& value() const& { return std::get<0>(data_); }
  // On an rvalue Result, the T is moved out, so a temporary can hand over a move-only value such
  // as a unique_ptr.
  T&& value() && { return std::get<0>(std::move(data_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }

  const std::string& error() const { return std::get<1>(data_).message; }

 private:
  std::variant<T, Error> data_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  // Only this constructor sets failed_, so a default-constructed Result<void> is a success with an
  // empty message.
  Result(Error error) : error_(std::move(error.message)), failed_(true) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { return error_; }

 private:
  std::string error_;
  bool failed_ = false;
};

inline Result<void> ok_result() { return {}; }

}  // namespace platform
