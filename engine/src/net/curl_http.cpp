// HTTP on libcurl's multi interface. Every transfer is an easy handle in one
// multi handle; Poll() advances them with curl_multi_perform (which only does
// what the sockets allow right now) and hands finished ones to their callbacks.
// No threads, no waits: the frame that polls is never held up by the network.
#include "engine/net/http.h"

#include <curl/curl.h>

#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>

namespace engine {

HttpRequest HttpRequest::Get(std::string url) {
  HttpRequest r;
  r.method = "GET";
  r.url = std::move(url);
  return r;
}

HttpRequest HttpRequest::PostForm(std::string url, const std::vector<std::pair<std::string, std::string>>& fields) {
  HttpRequest r;
  r.method = "POST";
  r.url = std::move(url);
  r.contentType = "application/x-www-form-urlencoded";
  for (const auto& [name, value] : fields) {
    if (!r.body.empty()) r.body += '&';
    r.body += FormEscape(name);
    r.body += '=';
    r.body += FormEscape(value);
  }
  return r;
}

HttpRequest HttpRequest::PostRaw(std::string url, std::string body, std::string contentType) {
  HttpRequest r;
  r.method = "POST";
  r.url = std::move(url);
  r.body = std::move(body);
  r.contentType = std::move(contentType);
  return r;
}

std::string FormEscape(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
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

std::string HttpStatusError(long status) {
  std::string text = "HTTP/1.1 " + std::to_string(status);
  if (const char* reason = ReasonPhrase(status)) {
    text += ' ';
    text += reason;
  }
  return text;
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }


void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One request on the wire. Heap-allocated so the body, the header list and the
// error buffer keep their addresses while curl holds pointers into them.
struct Transfer {
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string body;
  HttpResponse response;
  std::size_t maxBodyBytes = 0;
  bool tooBig = false;  // the answer passed maxBodyBytes
  HttpClient::Callback done;
  char error[CURL_ERROR_SIZE] = {};

  Transfer() = default;
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    if (headers) curl_slist_free_all(headers);
  }
};

// Appends the received bytes, up to the body limit; returning less than given
// ends the transfer. An exception must not cross into C, so running out of
// memory ends it too.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (t.response.body.size() + n > t.maxBodyBytes) {
    t.tooBig = true;
    return 0;
  }
  try {
    t.response.body.append(data, n);
    return n;
  } catch (...) {
    return 0;
  }
}

long Millis(double seconds) { return static_cast<long>(seconds * 1000 + 0.5); }

// A finished request whose callback has not run yet.
struct Completion {
  HttpClient::Callback done;
  HttpResponse response;
};

class CurlHttpClient final : public HttpClient {
 public:
  explicit CurlHttpClient(HttpLimits limits) : limits_(limits) {
    InitCurlOnce();
    multi_ = curl_multi_init();
  }

  ~CurlHttpClient() override {
    // Cancels whatever is still under way; no callback runs.
    for (auto& [easy, transfer] : active_) curl_multi_remove_handle(multi_, easy);
    active_.clear();
    if (multi_) curl_multi_cleanup(multi_);
  }

  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  void Start(HttpRequest request, Callback done) override {
    // Even a request refused here completes through Poll, so callers see one
    // behaviour: the callback never runs inside Start.
    auto fail = [&](std::string why) {
      HttpResponse r;
      r.error = std::move(why);
      finished_.push_back({std::move(done), std::move(r)});
    };
    if (!multi_) return fail("HTTP client unavailable: curl_multi_init failed");
    if (HasLineBreak(request.url) || HasLineBreak(request.method) || HasLineBreak(request.contentType))
      return fail("Invalid request: line break in the method, URL or content type");
    for (const auto& [name, value] : request.headers) {
      if (name.empty() || HasLineBreak(name) || HasLineBreak(value) || name.find(':') != std::string::npos)
        return fail("Invalid request header \"" + name + "\"");
    }

    auto t = std::make_unique<Transfer>();
    t->easy = curl_easy_init();
    if (!t->easy) return fail("HTTP client unavailable: curl_easy_init failed");
    t->body = std::move(request.body);
    t->done = std::move(done);
    t->maxBodyBytes = limits_.maxBodyBytes;
    CURL* e = t->easy;

    curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, Millis(limits_.connectSeconds));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, Millis(limits_.totalSeconds));
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, limits_.lowSpeedBytesPerSecond);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, limits_.lowSpeedSeconds);
    // Refused before a byte of the body when the answer says its length.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.maxBodyBytes));
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "KnottyPaws/" KP_VERSION);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());

    const bool get = request.method == "GET";
    if (get) {
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else {
      if (request.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.method.c_str());
      curl_easy_setopt(e, CURLOPT_POST, 1L);
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->body.data());
    }

    for (const auto& [name, value] : request.headers) {
      // "Name:" would tell curl to drop the header; "Name;" sends it empty.
      const std::string line = value.empty() ? name + ";" : name + ": " + value;
      AppendHeader(*t, line);
    }
    if (!get) {
      // curl would otherwise add a form content type of its own to every POST.
      AppendHeader(*t, request.contentType.empty() ? "Content-Type:" : "Content-Type: " + request.contentType);
      // No "Expect: 100-continue" round trip before larger bodies.
      AppendHeader(*t, "Expect:");
    }
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);

    if (CURLMcode rc = curl_multi_add_handle(multi_, e); rc != CURLM_OK) {
      done = std::move(t->done);
      return fail(std::string("HTTP client: ") + curl_multi_strerror(rc));
    }
    active_.emplace(e, std::move(t));
  }

  void Poll() override {
    if (!active_.empty()) {
      int running = 0;
      curl_multi_perform(multi_, &running);
      int queued = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        auto it = active_.find(msg->easy_handle);
        if (it == active_.end()) continue;
        std::unique_ptr<Transfer> t = std::move(it->second);
        active_.erase(it);
        curl_multi_remove_handle(multi_, t->easy);
        Finish(*t, msg->data.result);
        finished_.push_back({std::move(t->done), std::move(t->response)});
      }
    }
    // Callbacks may start requests (or even poll again); each completion is
    // taken off the queue before its callback runs, so none runs twice.
    while (!finished_.empty()) {
      Completion c = std::move(finished_.front());
      finished_.pop_front();
      if (c.done) c.done(c.response);
    }
  }

  std::size_t InFlight() const override { return active_.size() + finished_.size(); }

 private:
  static void AppendHeader(Transfer& t, const std::string& line) {
    curl_slist* grown = curl_slist_append(t.headers, line.c_str());
    if (!grown) throw std::bad_alloc();
    t.headers = grown;
  }

  static void Finish(Transfer& t, CURLcode result) {
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    t.response.status = status;
    if (t.tooBig || result == CURLE_FILESIZE_EXCEEDED) {
      t.response.error = "The answer is larger than " + std::to_string(t.maxBodyBytes) + " bytes";
      t.response.body.clear();
    } else if (result != CURLE_OK) {
      t.response.error = curl_easy_strerror(result);
      if (t.error[0] != '\0') {
        t.response.error += ": ";
        t.response.error += t.error;
      }
    } else if (status >= 400) {
      t.response.error = HttpStatusError(status);
    }
  }

  HttpLimits limits_;
  CURLM* multi_ = nullptr;
  std::unordered_map<CURL*, std::unique_ptr<Transfer>> active_;
  std::deque<Completion> finished_;
};

}  // namespace

std::shared_ptr<HttpClient> MakeCurlHttpClient(HttpLimits limits) { return std::make_shared<CurlHttpClient>(limits); }

}  // namespace engine
