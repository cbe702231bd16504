/*
 * Finds the end of one HTTP request in a byte buffer and applies the size limits on the way.
 * FrameRequest first looks for the blank line, then walks the header lines, and last compares the
 * buffer with head plus body. It keeps no state between calls, so the caller passes everything
 * received so far each time, from the first byte.
 */
#include "request_frame.h"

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

// `name` must be given in lower case, since only the line's letters are lowered. The colon must
// follow the name directly.
bool NameIs(std::string_view line, std::string_view name) {
  if (line.size() <= name.size() || line[name.size()] != ':') return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(line[i])) != name[i]) return false;
  return true;
}

bool SameLetters(std::string_view a, std::string_view lower) {
  if (a.size() != lower.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != lower[i]) return false;
  return true;
}

std::string_view Trimmed(std::string_view v) {
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
  return v;
}

}  // namespace

RequestFrame FrameRequest(std::string_view received, const FrameLimits& limits) {
  // The head, its lines with their "\r\n", is at most maxHeadBytes; the blank line follows it.
  const std::size_t window = limits.maxHeadBytes + 2;
  // Searching only the window holds the limit even when more bytes have arrived: with 8192 the
  // blank line must end by byte 8194.
  const std::size_t end = received.substr(0, window).find("\r\n\r\n");
  if (end == std::string_view::npos) {
    if (received.size() >= window) return Refuse(431, "request header fields too large");
    return {};
  }
  const std::string_view head = received.substr(0, end + 2);  // every line with its "\r\n"
  std::size_t headers = 0;
  bool haveLength = false;
  bool expect = false;
  std::size_t length = 0;
  std::size_t at = head.find("\r\n") + 2;  // past the request line
  while (at < head.size()) {
    const std::size_t lineEnd = head.find("\r\n", at);
    const std::string_view line = head.substr(at, lineEnd - at);
    at = lineEnd + 2;
    if (++headers > limits.maxHeaders) return Refuse(431, "too many header fields");
    if (NameIs(line, "transfer-encoding")) return Refuse(501, "transfer encodings are not supported");
    if (NameIs(line, "expect")) {
      // sizeof counts the literal's terminating NUL, which here stands for the colon: 7 skips
      // "expect:".
      const std::string_view value = Trimmed(line.substr(sizeof("expect")));
      expect = SameLetters(value, "100-continue");
      continue;
    }
    if (!NameIs(line, "content-length")) continue;
    const std::string_view value = Trimmed(line.substr(sizeof("content-length")));
    // At most 18 digits stay below 2^63, so the sum below cannot overflow a 64-bit size_t.
    if (value.empty() || value.size() > 18) return Refuse(400, "bad content length");
    std::size_t n = 0;
    for (char c : value) {
      if (c < '0' || c > '9') return Refuse(400, "bad content length");
      n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    // A repeated header with the same number is accepted.
    if (haveLength && n != length) return Refuse(400, "conflicting content lengths");
    haveLength = true;
    length = n;
  }
  // Checked before the body arrives, so an oversized request is refused on its head alone.
  if (length > limits.maxBodyBytes) return Refuse(413, "payload too large");
  const std::size_t total = end + 4 + length;
  if (received.size() < total) {
    RequestFrame f;
    f.expectsContinue = expect;
    return f;
  }
  RequestFrame f;
  f.state = RequestFrame::State::Complete;
  f.length = total;
  return f;
}

}  // namespace backend
