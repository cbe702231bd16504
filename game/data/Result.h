#pragma once
// The outcome of reading a data text: a value, or an error the caller inspects.
#include <cassert>
#include <string>
#include <utility>
#include <variant>

struct ReadError {
  enum class Kind {
    InvalidJson,  // the text is not JSON at all
    BadValue,     // valid JSON, but a value does not fit its field (type, 32-bit range)
  };
  Kind kind = Kind::InvalidJson;
  // Names the field where one is at fault: "levels_models[3].time_capacity: number out of 32-bit range".
  std::string message;
};

template <class T>
class Result {
 public:
  Result(T value) : state_(std::move(value)) {}  // NOLINT: implicit on purpose
  Result(ReadError error) : state_(std::move(error)) {}  // NOLINT

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }

  T& value() & {
    assert(ok());
    return std::get<T>(state_);
  }
  const T& value() const& {
    assert(ok());
    return std::get<T>(state_);
  }
  T&& value() && {
    assert(ok());
    return std::get<T>(std::move(state_));
  }
  const ReadError& error() const {
    assert(!ok());
    return std::get<ReadError>(state_);
  }

 private:
  std::variant<T, ReadError> state_;
};
