#pragma once
// Asynchronous HTTP client. Requests are started at once and complete later on
// the main thread (the runtime polls the client once per frame); nothing ever
// blocks a frame. A detached task or routine awaits a request with
//   auto pending = http.Send(request);   // a named value (see docs/engine.md)
//   HttpResponse r = co_await pending;
#include "engine/compat/coroutine.h"
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/time/routine.h"

namespace engine {

struct HttpRequest {
  std::string method = "GET";  // "GET" or "POST"
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;         // a raw body (POST); sent as is
  std::string contentType;  // empty: no Content-Type header

  static HttpRequest Get(std::string url);
  // application/x-www-form-urlencoded, every name and value escaped, in order.
  static HttpRequest PostForm(std::string url, const std::vector<std::pair<std::string, std::string>>& fields);
  static HttpRequest PostRaw(std::string url, std::string body, std::string contentType = "");
};

struct HttpResponse {
  long status = 0;    // 0 when no answer came
  std::string body;
  std::string error;  // empty on success; the network error, or "HTTP/1.1 404 Not Found"
  bool ok() const { return error.empty(); }
};

// Escapes a text for a form body: unreserved characters stay, space is '+',
// everything else %XX.
std::string FormEscape(const std::string& text);

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  using Callback = std::function<void(const HttpResponse&)>;
  // Starts a request; the callback runs on the main thread during a later Poll.
  virtual void Start(HttpRequest request, Callback done) = 0;
  // Advances transfers and runs callbacks of finished ones. Never blocks.
  virtual void Poll() = 0;
  virtual std::size_t InFlight() const = 0;

  // Awaitable form for routines and tasks.
  struct Awaiter;
  Awaiter Send(HttpRequest request);
};

struct HttpClient::Awaiter {
  HttpClient* client;
  HttpRequest request;
  std::shared_ptr<HttpResponse> response = std::make_shared<HttpResponse>();
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    Begin(detail::Park(h.promise()));
  }
  void Begin(detail::Waker waker);
  HttpResponse await_resume() { return std::move(*response); }
};

// What one request may cost. A request cut off by a limit completes like any
// failed request, with the reason in HttpResponse::error.
struct HttpLimits {
  double connectSeconds = 10;            // to open the connection
  double totalSeconds = 30;              // the whole request, from its start to the last byte
  long lowSpeedBytesPerSecond = 512;     // an answer slower than this ...
  long lowSpeedSeconds = 10;             // ... for this many seconds in a row is cut off
  std::size_t maxBodyBytes = 4u << 20;   // an answer body larger than this is cut off
};

#ifdef __EMSCRIPTEN__
// The browser's fetch, polled each frame (the browser build has no libcurl).
std::shared_ptr<HttpClient> MakeFetchHttpClient(HttpLimits limits = {});
#else
// libcurl's multi interface, polled each frame.
std::shared_ptr<HttpClient> MakeCurlHttpClient(HttpLimits limits = {});
#endif

}  // namespace engine
