/*
 * Turns JSON text into a parsed document and checks its values as they move into C++ fields, while
 * the record templates in the header drive the walk. Parse runs first and, when given limits, has
 * a LimitWatch count values, entries, members and depth during the parse itself. The ReadInto
 * overloads then convert single values, passing along a chain of Path links that Describe turns
 * into a name such as "levels[3].id" if one fails. Failures travel as exceptions: Parse turns its
 * own into a ReadError, while a FieldError is left to the header's reading code.
 */
#include "game/data/JsonMapper.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace json_detail {

namespace {
constexpr std::int64_t kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kIntMax = std::numeric_limits<std::int32_t>::max();

// Recurses to the parent first so that names come out from the root inwards. The dot is skipped
// while the text is still empty, and an index follows its array's name directly.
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
  // The parser stores a non-negative integer as unsigned and a negative one as signed, so both
  // cases are needed. An integer too large for 64 bits arrives as a float and fails the range
  // check there.
  switch (j.type()) {
    case InJson::value_t::number_integer: {
      const auto v = j.get<std::int64_t>();
      if (v < kIntMin || v > kIntMax) Fail(at, "number out of 32-bit range");
      out = static_cast<int>(v);
      return;
    }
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
      // Both bounds are exact as doubles. They are checked before the cast because converting an
      // out-of-range double to int is undefined.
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
  out.clear();
  out.reserve(j.size());
  std::size_t i = 0;
  for (const auto& element : j) {
    // The link points at the caller's Path on the stack, so it holds only during this call; Fail
    // builds its text before the stack unwinds.
    const Path child{&at, nullptr, i++};
    int v = 0;
    ReadInto(element, v, child);
    out.push_back(v);
  }
}

// The -1 keeps the output on one line, and false leaves non-ASCII characters as UTF-8 instead of
// escaping them.
std::string Dump(const OutJson& j) { return j.dump(-1, ' ', false, OutJson::error_handler_t::replace); }

bool IsBlank(std::string_view text) {
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) return false;
  return true;
}

ReadError InvalidJson(const std::exception& e) {
  return ReadError{ReadError::Kind::InvalidJson, std::string("invalid JSON: ") + e.what()};
}

namespace {

// Thrown by the parser's callback when the text passes a limit; ends the parse.
class PastLimit : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Follows the parser's events and counts against the limits. The parser
// reports every value as it begins (a scalar as a value event, a container as
// its start), so an array is refused at its first element past the bound and
// nothing after it is parsed.
class LimitWatch {
 public:
  explicit LimitWatch(const ReadLimits& limits) : limits_(limits) {}

  bool operator()(int /*depth*/, InJson::parse_event_t event, InJson& parsed) {
    using E = InJson::parse_event_t;
    switch (event) {
      case E::object_start:
      case E::array_start:
        // Begin must run before the push, so that a container counts as an entry of its parent and
        // not of itself.
        Begin();
        // The stack holds the containers already open: with maxDepth 2, a third nested one finds
        // two and is refused.
        if (stack_.size() >= limits_.maxDepth)
          Refuse(Where() + ": nested deeper than " + std::to_string(limits_.maxDepth));
        // The name and limit are worked out from the parent frame and key_, so both are needed
        // before the push and the clear.
        stack_.push_back(Frame{event == E::array_start, NameOfNext(), 0,
                               event == E::array_start ? ArrayLimit(key_) : limits_.maxMembers});
        key_.clear();
        break;
      case E::key:
        // Object members are counted here, by key, which is why Begin leaves objects alone. A
        // repeated key counts again.
        if (!stack_.empty() && ++stack_.back().count > stack_.back().limit)
          Refuse(Where() + ": more than " + std::to_string(limits_.maxMembers) + " members");
        key_ = parsed.is_string() ? parsed.get_ref<const std::string&>() : std::string();
        break;
      case E::value:
        Begin();
        key_.clear();
        break;
      case E::object_end:
      case E::array_end:
        if (!stack_.empty()) stack_.pop_back();
        key_.clear();
        break;
    }
    return true;
  }

 private:
  struct Frame {
    bool array;
    std::string name;  // "key" under an object, "[i]" in an array, "" at the top
    std::size_t count;  // elements or members so far
    std::size_t limit;
  };

  // A value begins inside the innermost container.
  void Begin() {
    // This total runs over the whole text and includes containers as well as scalars.
    if (++values_ > limits_.maxValues) Refuse("more than " + std::to_string(limits_.maxValues) + " values");
    if (stack_.empty() || !stack_.back().array) return;
    Frame& array = stack_.back();
    if (++array.count > array.limit) Refuse(Where() + ": more than " + std::to_string(array.limit) + " entries");
  }
  std::string NameOfNext() const {
    if (stack_.empty()) return {};
    const Frame& parent = stack_.back();
    // Begin has already counted this element, so the first one has count 1 and is named "[0]".
    return parent.array ? "[" + std::to_string(parent.count - 1) + "]" : key_;
  }
  // A limit by name applies just to an array that is directly a member's value; one at the top or
  // inside another array gets maxArray.
  std::size_t ArrayLimit(const std::string& key) const {
    if (!stack_.empty() && !stack_.back().array)
      for (const auto& [name, limit] : limits_.arrays)
        if (name == key) return limit;
    return limits_.maxArray;
  }
  std::string Where() const {
    std::string out;
    for (const Frame& f : stack_) {
      if (f.name.empty()) continue;
      if (!out.empty() && f.name.front() != '[') out += '.';
      out += f.name;
    }
    return out.empty() ? "top level" : out;
  }
  [[noreturn]] static void Refuse(const std::string& what) { throw PastLimit(what); }

  // Held by reference, so the limits must outlive the watch.
  const ReadLimits& limits_;
  std::vector<Frame> stack_;
  std::string key_;  // the key of the member whose value comes next
  std::size_t values_ = 0;
};

}  // namespace

std::optional<ReadError> Parse(std::string_view text, const ReadLimits* limits, InJson& out) {
  try {
    if (!limits) {
      out = InJson::parse(text.begin(), text.end());
    } else {
      LimitWatch watch(*limits);
      out = InJson::parse(text.begin(), text.end(), std::ref(watch));
    }
  } catch (const PastLimit& e) {
    // PastLimit is caught ahead of std::exception, its base, or a passed limit would be reported
    // as invalid JSON.
    out = InJson();
    return ReadError{ReadError::Kind::BadValue, e.what()};
  } catch (const std::exception& e) {
    out = InJson();
    return InvalidJson(e);
  }
  return std::nullopt;
}

}  // namespace json_detail
