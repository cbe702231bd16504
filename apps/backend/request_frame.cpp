/*
 * Finds the end of one HTTP request in the bytes received so far, or the reason to refuse it.
 * FrameRequest keeps nothing between calls: it parses from the first byte each time, so the caller
 * passes everything received, not just the newest piece. It checks the raw bytes of the head
 * first, then the request line, then the header lines, and last compares the body's length with
 * what has arrived. The first rule broken decides the status, so the order of the checks matters.
 */
#include "request_frame.h"

#include <array>
#include <cctype>

namespace backend {

namespace {

RequestFrame Refuse(int status, const char* reason) {
  RequestFrame f;
  f.state = RequestFrame::State::Refused;
  f.status = status;
  f.reason = reason;
  return f;
}

// Ignores case on the first argument only; the second must already be in lower case or it cannot
// match.
bool NameIs(std::string_view name, std::string_view lower) {
  if (name.size() != lower.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[i])) != lower[i]) return false;
  return true;
}

std::string_view Trimmed(std::string_view v) {
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
  return v;
}

// The characters of a token (a method or a header name).
bool TokenChar(char c) {
  if (std::isalnum(static_cast<unsigned char>(c))) return true;
  constexpr std::string_view kOthers = "!#$%&'*+-.^_`|~";
  return kOthers.find(c) != std::string_view::npos;
}

bool Token(std::string_view v) {
  if (v.empty()) return false;
  for (char c : v)
    if (!TokenChar(c)) return false;
  return true;
}

bool Control(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7f;
}

bool KnownMethod(std::string_view m) {
  constexpr std::array<std::string_view, 9> kMethods = {"GET", "HEAD", "POST", "PUT", "DELETE",
                                                        "CONNECT", "OPTIONS", "TRACE", "PATCH"};
  for (std::string_view k : kMethods)
    if (m == k) return true;
  return false;
}

// Checks the line ends of the bytes of a head received so far: every LF must
// follow a CR and every CR must precede an LF. A CR that ends the bytes may yet
// get its LF. Returns the reason when the bytes break the rule, else nullptr.
const char* BadLineEnd(std::string_view head) {
  // A head cut off as "GET / HTTP/1.1\r" passes for now; once another byte follows, anything but
  // LF is refused.
  for (std::size_t i = 0; i < head.size(); ++i) {
    if (head[i] == '\n' && (i == 0 || head[i - 1] != '\r')) return "line ends must be CRLF (a bare LF)";
    if (head[i] == '\r' && i + 1 < head.size() && head[i + 1] != '\n') return "line ends must be CRLF (a bare CR)";
  }
  return nullptr;
}

}  // namespace

RequestFrame FrameRequest(std::string_view received, const FrameLimits& limits) {
  // The head, its lines with their "\r\n", is at most maxHeadBytes; the blank line follows it.
  const std::size_t window = limits.maxHeadBytes + 2;
  const std::size_t end = received.substr(0, window).find("\r\n\r\n");
  // Stops after the blank line, so body bytes are not held to the line-end and control-character
  // rules.
  const std::string_view seen = received.substr(0, end == std::string_view::npos ? window : end + 4);
  if (const char* bad = BadLineEnd(seen)) return Refuse(400, bad);
  for (char c : seen)
    if (Control(c) && c != '\r' && c != '\n' && c != '\t') return Refuse(400, "control character in the head");
  if (end == std::string_view::npos) {
    // A full window without a blank line can never become a head within the limit; a shorter one
    // may, so it stays Incomplete.
    if (received.size() >= window) return Refuse(431, "request header fields too large");
    return {};
  }
  const std::string_view head = received.substr(0, end + 2);  // every line with its "\r\n"

  // The request line: method SP request-target SP HTTP-version.
  const std::string_view requestLine = head.substr(0, head.find("\r\n"));
  const std::size_t sp1 = requestLine.find(' ');
  // Passes npos on when there is no first space, so the one test below covers both missing spaces.
  const std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : requestLine.find(' ', sp1 + 1);
  if (sp2 == std::string_view::npos) return Refuse(400, "malformed request line");
  const std::string_view method = requestLine.substr(0, sp1);
  const std::string_view target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
  const std::string_view version = requestLine.substr(sp2 + 1);
  // Two spaces after the method leave the target empty and fail here. A third space further on
  // ends up in version, which then fails its size test.
  if (!Token(method) || target.empty() || target.find_first_of(" \t") != std::string_view::npos)
    return Refuse(400, "malformed request line");
  if (version.size() != 8 || version.substr(0, 5) != "HTTP/" || !std::isdigit(static_cast<unsigned char>(version[5])) ||
      version[6] != '.' || !std::isdigit(static_cast<unsigned char>(version[7])))
    return Refuse(400, "malformed HTTP version");
  // The shape was checked first, so "HTTP/2.0" gets 505 while "HTTP/2" gets 400.
  if (version[5] != '1') return Refuse(505, "HTTP version not supported");
  if (!KnownMethod(method)) return Refuse(501, "method not implemented");

  std::size_t headers = 0;
  std::size_t hosts = 0;
  bool haveLength = false;
  bool expect = false;
  std::size_t length = 0;
  std::size_t at = requestLine.size() + 2;
  // Each line here has at least one character, since an empty one would have been the blank line
  // that ended the head. That makes line.front() valid, and the CRLF kept in head means the find
  // succeeds.
  while (at < head.size()) {
    const std::size_t lineEnd = head.find("\r\n", at);
    const std::string_view line = head.substr(at, lineEnd - at);
    at = lineEnd + 2;
    if (++headers > limits.maxHeaders) return Refuse(431, "too many header fields");
    if (line.front() == ' ' || line.front() == '\t') return Refuse(400, "folded header line");
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return Refuse(400, "header line without a colon");
    const std::string_view name = line.substr(0, colon);
    if (!Token(name)) return Refuse(400, "malformed header name");
    const std::string_view value = Trimmed(line.substr(colon + 1));
    if (NameIs(name, "host")) ++hosts;
    if (NameIs(name, "transfer-encoding")) return Refuse(501, "transfer encodings are not supported");
    if (NameIs(name, "expect")) {
      expect = NameIs(value, "100-continue");
      continue;
    }
    if (!NameIs(name, "content-length")) continue;
    // Eighteen digits stay below 10^18, which fits a 64-bit size_t, so the sum below cannot wrap
    // there.
    if (value.empty() || value.size() > 18) return Refuse(400, "bad content length");
    std::size_t n = 0;
    for (char c : value) {
      if (c < '0' || c > '9') return Refuse(400, "bad content length");
      n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    // A repeated Content-Length is accepted when the numbers agree, so "5" and "05" pass together
    // but "5" and "6" do not.
    if (haveLength && n != length) return Refuse(400, "conflicting content lengths");
    haveLength = true;
    length = n;
  }
  // HTTP/1.1 names its host exactly once; HTTP/1.0 may leave it out.
  if ((version[7] != '0' && hosts != 1) || hosts > 1) return Refuse(400, "a request needs exactly one Host");
  // Decided from the head alone, before the body is waited for.
  if (length > limits.maxBodyBytes) return Refuse(413, "payload too large");
  // For "POST / HTTP/1.0" with the single header "Content-Length: 5", end is 15 + 2 + 17 = 34, so
  // total is 34 + 4 + 5 = 43.
  const std::size_t total = end + 4 + length;
  if (received.size() < total) {
    RequestFrame f;
    // Set again on each call until the whole body is in, not just on the first.
    f.expectsContinue = expect;
    return f;
  }
  RequestFrame f;
  f.state = RequestFrame::State::Complete;
  f.length = total;
  f.method = method;
  // "/v1/config?x=1" gives "/v1/config"; without a '?' the whole target is kept. Like method, the
  // view is valid only while the caller's buffer stays unchanged.
  f.path = target.substr(0, target.find('?'));
  return f;
}

}  // namespace backend
