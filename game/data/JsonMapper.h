#pragma once
// Reads and writes the game's data records as JSON text.
//
// Every record lists its fields once (JsonField.h); both directions walk that
// list, so a field can never be written under one key and read under another.
//
// Writing: every field, in declared order, no whitespace. Empty strings and
// arrays are written as "" and []; a record field or array element that holds
// no record is written as a freshly constructed record.
//
// Reading: the record starts from its constructor defaults; each member whose
// key names a field sets it; absent or null members keep the default; unknown
// keys are skipped. An empty (or all-whitespace) text is no record at all.
// Text that is not JSON, and values that do not fit their field (wrong JSON
// type, integers outside the 32-bit signed range), are returned as a ReadError
// naming the field; nothing is thrown to the caller and nothing wraps silently.
//
//   auto read = JsonMapper::Read<UserModel>(text);
//   if (!read) Log(read.error().message);
//   else if (read.value()) use(*read.value());
//   std::string text = JsonMapper::Write(model);
//
// Read(text, limits) also bounds what the text may hold (ReadLimits): the
// parser stops at the first array, object or nesting past its bound, before a
// record is built, so a text within the byte cap cannot cost more memory than
// its bounds allow. Texts that come from outside are read so.
#include <cstdint>
#include <exception>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "game/data/JsonField.h"
#include "game/data/ReadLimits.h"
#include "game/data/Result.h"

namespace json_detail {

using InJson = nlohmann::json;
using OutJson = nlohmann::ordered_json;

template <class T>
concept JsonRecord = requires { T::Fields(); };

// Where a value sits in the text being read; only turned into a string on failure.
struct Path {
  const Path* parent = nullptr;
  const char* key = nullptr;  // field name, or null for an array element
  std::size_t index = 0;
};
std::string Describe(const Path& at);

// Thrown inside the reader only; Read() turns it into a ReadError.
class FieldError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
[[noreturn]] void Fail(const Path& at, const std::string& what);
[[noreturn]] void FailType(const Path& at, const char* expected, const InJson& got);

void ReadInto(const InJson& j, int& out, const Path& at);
void ReadInto(const InJson& j, bool& out, const Path& at);
void ReadInto(const InJson& j, std::string& out, const Path& at);
void ReadInto(const InJson& j, std::vector<int>& out, const Path& at);
template <JsonRecord R>
void ReadInto(const InJson& j, std::shared_ptr<R>& out, const Path& at);
template <JsonRecord R>
void ReadInto(const InJson& j, std::vector<std::shared_ptr<R>>& out, const Path& at);

template <JsonRecord R>
void ReadRecord(const InJson& j, R& out, const Path& at) {
  if (!j.is_object()) FailType(at, "an object", j);
  std::apply(
      [&](const auto&... field) {
        (
            [&] {
              auto it = j.find(field.key);
              if (it == j.end() || it->is_null()) return;  // keeps the constructor default
              const Path child{&at, field.key, 0};
              ReadInto(*it, out.*(field.member), child);
            }(),
            ...);
      },
      R::Fields());
}

template <JsonRecord R>
void ReadInto(const InJson& j, std::shared_ptr<R>& out, const Path& at) {
  auto record = std::make_shared<R>();
  ReadRecord(j, *record, at);
  out = std::move(record);
}

template <JsonRecord R>
void ReadInto(const InJson& j, std::vector<std::shared_ptr<R>>& out, const Path& at) {
  if (!j.is_array()) FailType(at, "an array", j);
  out.clear();
  out.reserve(j.size());
  std::size_t i = 0;
  for (const auto& element : j) {
    const Path child{&at, nullptr, i++};
    auto record = std::make_shared<R>();
    // A null element stands for a record at its defaults, as a missing record is written.
    if (!element.is_null()) ReadRecord(element, *record, child);
    out.push_back(std::move(record));
  }
}

inline OutJson ToValue(int v) { return OutJson(v); }
inline OutJson ToValue(bool v) { return OutJson(v); }
inline OutJson ToValue(const std::string& v) { return OutJson(v); }
inline OutJson ToValue(const std::vector<int>& v) {
  OutJson a = OutJson::array();
  for (int x : v) a.push_back(x);
  return a;
}
template <JsonRecord R>
OutJson ToValue(const R& record);
template <JsonRecord R>
OutJson ToValue(const std::shared_ptr<R>& record) {
  return record ? ToValue(*record) : ToValue(R{});
}
template <JsonRecord R>
OutJson ToValue(const std::vector<std::shared_ptr<R>>& records) {
  OutJson a = OutJson::array();
  for (const auto& r : records) a.push_back(ToValue(r));
  return a;
}
template <JsonRecord R>
OutJson ToValue(const R& record) {
  OutJson j = OutJson::object();
  std::apply([&](const auto&... field) { (j.emplace(field.key, ToValue(record.*(field.member))), ...); },
             R::Fields());
  return j;
}

// Compact text; invalid UTF-8 in a string is replaced rather than thrown.
std::string Dump(const OutJson& j);
bool IsBlank(std::string_view text);
ReadError InvalidJson(const std::exception& e);

// Parses the text into `out` within the limits (when given). A text that is
// not JSON is an InvalidJson error, one past a limit a BadValue error naming
// where; neither throws.
std::optional<ReadError> Parse(std::string_view text, const ReadLimits* limits, InJson& out);

}  // namespace json_detail

struct JsonMapper {
  template <json_detail::JsonRecord R>
  static std::string Write(const R& record) {
    return json_detail::Dump(json_detail::ToValue(record));
  }
  template <json_detail::JsonRecord R>
  static std::string Write(const std::shared_ptr<R>& record) {
    return json_detail::Dump(json_detail::ToValue(record));
  }

  // A record of type R; std::nullopt for an empty text; a ReadError otherwise.
  template <json_detail::JsonRecord R>
  static Result<std::optional<R>> Read(std::string_view text) {
    return ReadWithin<R>(text, nullptr);
  }
  // As above, refusing a text past the limits before any record is built.
  template <json_detail::JsonRecord R>
  static Result<std::optional<R>> Read(std::string_view text, const ReadLimits& limits) {
    return ReadWithin<R>(text, &limits);
  }

 private:
  template <json_detail::JsonRecord R>
  static Result<std::optional<R>> ReadWithin(std::string_view text, const ReadLimits* limits) {
    if (json_detail::IsBlank(text)) return std::optional<R>{};
    json_detail::InJson j;
    if (auto failed = json_detail::Parse(text, limits, j)) return *failed;
    try {
      R record;
      json_detail::ReadRecord(j, record, json_detail::Path{});
      return std::optional<R>(std::move(record));
    } catch (const std::exception& e) {
      return ReadError{ReadError::Kind::BadValue, e.what()};
    }
  }
};
