/*
 * Holds the parts of the JSON reader and writer that do not depend on the record type: reading
 * plain values with strict type and range checks, naming the place of a fault, and dumping text.
 * The templates in the header walk a record's fields and call ReadInto for the values; a misfit
 * leaves through Fail as a FieldError, which JsonMapper::Read turns into a ReadError.
 */
#include "game/data/JsonMapper.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>

namespace json_detail {

namespace {
constexpr std::int64_t kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kIntMax = std::numeric_limits<std::int32_t>::max();

// Recurses to the root first, so names come out from the outside in: key a, index 3, key b give
// "a[3].b".
void AppendPath(const Path& at, std::string& out) {
  if (!at.parent) return;  // the root has no name
  AppendPath(*at.parent, out);
  if (at.key) {
    if (!out.empty()) out.push_back('.');
    out += at.key;
  } else {
    out += '[' + std::to_string(at.index) + ']';
  }
}
}  // namespace

std::string Describe(const Path& at) {
  std::string out;
  AppendPath(at, out);
  return out.empty() ? "top level" : out;
}

void Fail(const Path& at, const std::string& what) { throw FieldError(Describe(at) + ": " + what); }

void FailType(const Path& at, const char* expected, const InJson& got) {
  Fail(at, std::string("expected ") + expected + ", got " + got.type_name());
}

void ReadInto(const InJson& j, int& out, const Path& at) {
  switch (j.type()) {
    case InJson::value_t::number_integer: {
      const auto v = j.get<std::int64_t>();
      if (v < kIntMin || v > kIntMax) Fail(at, "number out of 32-bit range");
      out = static_cast<int>(v);
      return;
    }
    // The parser stores non-negative integers as unsigned. They are compared as such, since a
    // conversion to signed first could turn a huge value negative.
    case InJson::value_t::number_unsigned: {
      const auto v = j.get<std::uint64_t>();
      if (v > static_cast<std::uint64_t>(kIntMax)) Fail(at, "number out of 32-bit range");
      out = static_cast<int>(v);
      return;
    }
    case InJson::value_t::number_float: {
      // Integral values written in float form (3.0, 1e3) are accepted; fractions are not.
      const double d = j.get<double>();
      if (!std::isfinite(d) || std::trunc(d) != d) Fail(at, "expected an integer, got " + j.dump());
      if (d < static_cast<double>(kIntMin) || d > static_cast<double>(kIntMax))
        Fail(at, "number out of 32-bit range");
      out = static_cast<int>(d);
      return;
    }
    default:
      FailType(at, "an integer", j);
  }
}

void ReadInto(const InJson& j, bool& out, const Path& at) {
  if (!j.is_boolean()) FailType(at, "a boolean", j);
  out = j.get<bool>();
}

void ReadInto(const InJson& j, std::string& out, const Path& at) {
  if (!j.is_string()) FailType(at, "a string", j);
  out = j.get_ref<const std::string&>();
}

void ReadInto(const InJson& j, std::vector<int>& out, const Path& at) {
  if (!j.is_array()) FailType(at, "an array", j);
  // Drops defaults set by the record's constructor; the array read replaces them.
  out.clear();
  out.reserve(j.size());
  std::size_t i = 0;
  for (const auto& element : j) {
    // Points at the caller's Path on the stack, so it is valid only during this descent.
    const Path child{&at, nullptr, i++};
    int v = 0;
    // A null element fails here, unlike in a list of records.
    ReadInto(element, v, child);
    out.push_back(v);
  }
}

std::string Dump(const OutJson& j) { return j.dump(-1, ' ', false, OutJson::error_handler_t::replace); }

bool IsBlank(std::string_view text) {
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) return false;
  return true;
}

ReadError InvalidJson(const std::exception& e) {
  return ReadError{ReadError::Kind::InvalidJson, std::string("invalid JSON: ") + e.what()};
}

}  // namespace json_detail
