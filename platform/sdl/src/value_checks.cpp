// The checks of the game's command-line values; the browser build applies
// them to its URL parameters too.
#include <charconv>
#include <cstdlib>
#include <cmath>
#include <sstream>
#include <string>

#include "platform/sdl/app.h"

namespace sdl {

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string Decimal(double v) {
  // Whole values print without a fraction or exponent, so 1000000 does not become 1e+06. The bound
  // keeps the cast within long long and sends infinity to the stream.
  if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  std::ostringstream out;
  out << v;
  return out.str();
}

}  // namespace

ValueCheck WholeNumber(long long min, long long max) {
  return [min, max](const std::string& text) {
    long long n = 0;
    const char* end = text.data() + text.size();
    // from_chars takes no leading space or plus sign and reports overflow as an error. "12x" stops
    // at the x, so at differs from end and the text is refused. An empty result means accepted.
    const auto [at, error] = std::from_chars(text.data(), end, n);
    if (!text.empty() && error == std::errc{} && at == end && n >= min && n <= max) return std::string();
    return "needs a whole number from " + std::to_string(min) + " to " + std::to_string(max) + ", not " + Quoted(text);
  };
}

ValueCheck Number(double min, double max, bool aboveMin) {
  return [min, max, aboveMin](const std::string& text) {
    char* end = nullptr;
    const double v = text.empty() ? 0 : std::strtod(text.c_str(), &end);
    // Refuses trailing characters as in "1.5x", and also "nan", "inf" and "1e999", which strtod
    // reads but which are not finite.
    const bool parsed = !text.empty() && end == text.c_str() + text.size() && std::isfinite(v);
    if (parsed && (aboveMin ? v > min : v >= min) && v <= max) return std::string();
    return std::string("needs a number ") + (aboveMin ? "above " : "from ") + Decimal(min) + (aboveMin ? " and at most " : " to ") +
           Decimal(max) + ", not " + Quoted(text);
  };
}

}  // namespace sdl
