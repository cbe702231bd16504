/*
 * Decides which browser origins may read the backend's answers and writes the matching headers.
 * CheckAllowedOrigins throws at the first badly formed entry, and OriginAllowed compares a
 * request's Origin with the list byte for byte, with no normalising. AddCorsHeaders uses it for
 * ordinary answers and leaves OPTIONS to AnswerPreflight, which also checks the method and the
 * header names asked for. Nothing is kept between calls: the list and the request come in each
 * time.
 */
#include "cors.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <sstream>

#include "backend_server.h"

namespace backend {

namespace {

// What the game's requests carry besides the simple headers.
constexpr const char* kAllowedHeaders = "deviceUniqueIdentifier, AuthorizationHardware, AuthorizationUser, Content-Type";

// The lambda takes unsigned char because tolower is undefined for negative values, which bytes
// above 0x7f can be as plain char.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string Trim(const std::string& s) {
  const auto a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

bool ValidOrigin(const std::string& o) {
  std::string rest;
  if (o.rfind("http://", 0) == 0)
    rest = o.substr(7);
  else if (o.rfind("https://", 0) == 0)
    rest = o.substr(8);
  else
    return false;
  if (rest.empty() || rest.front() == ':') return false;
  // Matching is exact and browsers send scheme and host in lower case, so an entry with a capital
  // could never match. Leaving out '/' and '*' rules out paths, trailing slashes and wildcards.
  return std::all_of(rest.begin(), rest.end(), [](unsigned char c) {
    return std::islower(c) || std::isdigit(c) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
  });
}

}  // namespace

void CheckAllowedOrigins(const std::vector<std::string>& origins) {
  for (const std::string& o : origins)
    if (!ValidOrigin(o))
      throw BackendError("allowed origin \"" + o +
                         "\" is not scheme://host[:port] in lower case (no path, no wildcard, no trailing slash)");
}

bool OriginAllowed(const std::vector<std::string>& allowed, const std::string& origin) {
  return !origin.empty() && std::find(allowed.begin(), allowed.end(), origin) != allowed.end();
}

void AddCorsHeaders(const std::vector<std::string>& allowed, const httplib::Request& req, httplib::Response& res) {
  // set_header appends rather than replaces, so the check prevents a second Vary on a response
  // that already has one.
  if (!res.has_header("Vary")) res.set_header("Vary", "Origin");
  // A preflight's answer is AnswerPreflight's alone: a refused one names no origin.
  if (req.method == "OPTIONS") return;
  const std::string origin = req.get_header_value("Origin");
  if (OriginAllowed(allowed, origin)) res.set_header("Access-Control-Allow-Origin", origin);
}

void AnswerPreflight(const std::vector<std::string>& allowed, const std::string& method, const httplib::Request& req,
                     httplib::Response& res) {
  res.set_header("Vary", "Origin");
  const std::string origin = req.get_header_value("Origin");
  bool ok = OriginAllowed(allowed, origin) && req.get_header_value("Access-Control-Request-Method") == method;
  // Every header the browser asks to send must be one the game sends.
  std::stringstream asked(req.get_header_value("Access-Control-Request-Headers"));
  const std::string permitted = Lower(kAllowedHeaders);
  // Ends at the first name not permitted: "Content-Type, X-Other" passes its first item, then ok
  // turns false. A missing header reads as an empty string, so the body never runs and ok stands.
  for (std::string h; ok && std::getline(asked, h, ',');) {
    h = Lower(Trim(h));
    if (h.empty()) continue;
    bool found = false;
    std::stringstream list(permitted);
    for (std::string p; std::getline(list, p, ',');) found = found || Trim(p) == h;
    ok = found;
  }
  if (!ok) {
    res.status = 403;
    res.set_content("origin, method or headers not allowed\n", "text/plain");
    return;
  }
  res.status = 204;
  res.set_header("Access-Control-Allow-Origin", origin);
  res.set_header("Access-Control-Allow-Methods", method);
  res.set_header("Access-Control-Allow-Headers", kAllowedHeaders);
  res.set_header("Access-Control-Max-Age", "600");
}

}  // namespace backend
