// What every HTTP client shares: building requests, checking them, and the
// text of an error status.
#include <string>

#include "engine/net/http.h"
#include "http_internal.h"

namespace engine {

HttpRequest HttpRequest::Get(std::string url) {
  HttpRequest r;
  r.method = "GET";
  r.url = std::move(url);
  return r;
}

// Fields are joined in the order given and repeated names are kept. The pairs ("q", "a b") and
// ("n", "1&2") give "q=a+b&n=1%262"; no fields give an empty body.
HttpRequest HttpRequest::PostForm(std::string url, const std::vector<std::pair<std::string, std::string>>& fields) {
  HttpRequest r;
  r.method = "POST";
  r.url = std::move(url);
  r.contentType = "application/x-www-form-urlencoded";
  for (const auto& [name, value] : fields) {
    // Each field adds at least its '=', so an empty body means that this is the first field, even
    // when names or values are empty.
    if (!r.body.empty()) r.body += '&';
    r.body += FormEscape(name);
    r.body += '=';
    r.body += FormEscape(value);
  }
  return r;
}

// The body goes in as it is: nothing is escaped, so it must already be in the format contentType
// states.
HttpRequest HttpRequest::PostRaw(std::string url, std::string body, std::string contentType) {
  HttpRequest r;
  r.method = "POST";
  r.url = std::move(url);
  r.body = std::move(body);
  r.contentType = std::move(contentType);
  return r;
}

// Works byte by byte, so a UTF-8 character of two bytes becomes two escapes: C3 A9 gives "%C3%A9".
// A literal '+' becomes "%2B", which keeps it apart from an escaped space.
std::string FormEscape(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would index kHex out of range
    // below.
    const auto b = static_cast<unsigned char>(c);
    const bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                            b == '-' || b == '_' || b == '.' || b == '~';
    if (unreserved) {
      out += c;
    } else if (b == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0x0F];
    }
  }
  return out;
}

namespace {

// Null for a status that is not listed, which includes everything below 400; the caller has to
// test for it.
const char* ReasonPhrase(long status) {
  switch (status) {
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 418: return "I'm a teapot";
    case 421: return "Misdirected Request";
    case 422: return "Unprocessable Entity";
    case 425: return "Too Early";
    case 426: return "Upgrade Required";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 451: return "Unavailable For Legal Reasons";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    case 507: return "Insufficient Storage";
    case 508: return "Loop Detected";
    case 511: return "Network Authentication Required";
    default: return nullptr;
  }
}

}  // namespace

// An unlisted status gives the number alone, without a trailing space: 499 gives "HTTP/1.1 499".
// The protocol version is fixed text, not the one the server answered with.
std::string HttpStatusError(long status) {
  std::string text = "HTTP/1.1 " + std::to_string(status);
  if (const char* reason = ReasonPhrase(status)) {
    text += ' ';
    text += reason;
  }
  return text;
}

namespace {
bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }
}  // namespace

// A line break would end its header line early and turn the rest into another line. The body is
// not checked, since it may hold any bytes. The first problem found is the one reported.
std::string CheckRequest(const HttpRequest& request) {
  if (HasLineBreak(request.url) || HasLineBreak(request.method) || HasLineBreak(request.contentType))
    return "Invalid request: line break in the method, URL or content type";
  for (const auto& [name, value] : request.headers) {
    // The first ':' ends the name on the wire, so a name cannot hold one; a value can.
    if (name.empty() || HasLineBreak(name) || HasLineBreak(value) || name.find(':') != std::string::npos)
      return "Invalid request header \"" + name + "\"";
  }
  return {};
}

}  // namespace engine
