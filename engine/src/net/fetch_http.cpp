// HTTP in the browser, on Emscripten's fetch (an XMLHttpRequest underneath).
// The browser runs the transfer between frames and calls back on the main
// thread; the callbacks only record what happened, and Poll() hands finished
// requests to their callbacks, as the desktop client does. Poll() also applies
// the limits the browser has no setting for: the total time, the low-speed
// rule and the body cap (an answer that passes the cap is aborted; the browser
// has buffered at most what it received by then).
//
// What a browser does not let a page do (docs/web.md): tell a slow connect
// from a slow answer (the low-speed rule covers both), refuse redirects (the
// browser follows them), set User-Agent, or reach a server that does not
// answer the CORS preflight the custom signature headers cause.
#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/net/http.h"
#include "http_internal.h"

namespace engine {

namespace {

double NowSeconds() { return emscripten_get_now() / 1000.0; }

class FetchHttpClient;

// One request in the browser's hands. Its strings keep their addresses while
// the fetch reads them (the fetch copies what it needs when it starts).
struct Transfer {
  FetchHttpClient* client = nullptr;
  emscripten_fetch_t* fetch = nullptr;
  HttpClient::Callback done;
  std::string url, body;
  std::vector<std::string> headerText;
  std::vector<const char*> headers;  // name, value, ..., nullptr
  double started = 0;
  double windowStart = 0;            // the low-speed rule's current window
  unsigned long long windowBytes = 0;
  unsigned long long received = 0;   // bytes of the answer so far
  unsigned long long announced = 0;  // the answer's Content-Length, 0 when not given
  std::string cut;                   // why Poll ends it early; empty while it may go on
  bool cancelled = false;            // the client is going away: no callback
};

class FetchHttpClient final : public HttpClient {
 public:
  explicit FetchHttpClient(HttpLimits limits) : limits_(limits) {}

  ~FetchHttpClient() override {
    // Cancels whatever is still under way; no callback runs.
    for (auto& [key, t] : active_) {
      t->cancelled = true;
      if (t->fetch) emscripten_fetch_close(t->fetch);
    }
    active_.clear();
  }

  FetchHttpClient(const FetchHttpClient&) = delete;
  FetchHttpClient& operator=(const FetchHttpClient&) = delete;

  void Start(HttpRequest request, Callback done) override {
    // A request refused here completes through Poll too: the callback never runs inside Start.
    if (std::string why = CheckRequest(request); !why.empty()) {
      HttpResponse r;
      r.error = std::move(why);
      finished_.push_back({std::move(done), std::move(r)});
      return;
    }
    if (request.method.size() >= sizeof(emscripten_fetch_attr_t{}.requestMethod)) {
      HttpResponse r;
      r.error = "Invalid request: method \"" + request.method + "\"";
      finished_.push_back({std::move(done), std::move(r)});
      return;
    }
    auto t = std::make_unique<Transfer>();
    t->client = this;
    t->done = std::move(done);
    t->url = std::move(request.url);
    t->body = std::move(request.body);
    for (auto& [name, value] : request.headers) {
      t->headerText.push_back(std::move(name));
      t->headerText.push_back(std::move(value));
    }
    if (request.method != "GET" && !request.contentType.empty()) {
      t->headerText.push_back("Content-Type");
      t->headerText.push_back(request.contentType);
    }
    for (const std::string& h : t->headerText) t->headers.push_back(h.c_str());
    t->headers.push_back(nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, request.method.c_str());
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.requestHeaders = t->headers.data();
    if (request.method != "GET") {
      attr.requestData = t->body.data();
      attr.requestDataSize = t->body.size();
    }
    // The browser's own timer is a backstop a little after ours.
    attr.timeoutMSecs = static_cast<unsigned>(limits_.totalSeconds * 1000 + 1000);
    attr.userData = t.get();
    attr.onsuccess = &OnDone;
    attr.onerror = &OnDone;
    attr.onprogress = &OnProgress;
    t->started = t->windowStart = NowSeconds();
    Transfer* raw = t.get();
    active_.emplace(raw, std::move(t));
    raw->fetch = emscripten_fetch(&attr, raw->url.c_str());
  }

  void Poll() override {
    const double now = NowSeconds();
    std::vector<Transfer*> toCut;
    for (auto& [key, t] : active_) {
      if (!t->fetch) continue;
      if (t->cut.empty() && now - t->started > limits_.totalSeconds)
        t->cut = "Timeout: the request took longer than " + std::to_string(static_cast<int>(limits_.totalSeconds)) + " s";
      if (t->cut.empty() && now - t->windowStart >= static_cast<double>(limits_.lowSpeedSeconds)) {
        const double rate = static_cast<double>(t->received - t->windowBytes) / (now - t->windowStart);
        if (rate < static_cast<double>(limits_.lowSpeedBytesPerSecond))
          t->cut = "Timeout: slower than " + std::to_string(limits_.lowSpeedBytesPerSecond) + " bytes/s for " +
                   std::to_string(limits_.lowSpeedSeconds) + " s";
        t->windowStart = now;
        t->windowBytes = t->received;
      }
      if (!t->cut.empty()) toCut.push_back(key);
    }
    // Closing an unfinished fetch aborts it and calls OnDone at once.
    for (Transfer* t : toCut) emscripten_fetch_close(t->fetch);
    RunCompletions(finished_);
  }

  std::size_t InFlight() const override { return active_.size() + finished_.size(); }

 private:
  std::string TooBig() const { return "The answer is larger than " + std::to_string(limits_.maxBodyBytes) + " bytes"; }

  static void OnProgress(emscripten_fetch_t* f) {
    auto* t = static_cast<Transfer*>(f->userData);
    t->received = f->dataOffset + f->numBytes;
    t->announced = f->totalBytes;
    const auto cap = static_cast<unsigned long long>(t->client->limits_.maxBodyBytes);
    if (t->cut.empty() && (t->received > cap || t->announced > cap)) t->cut = t->client->TooBig();
  }

  // Success, failure, or an abort by emscripten_fetch_close.
  static void OnDone(emscripten_fetch_t* f) {
    auto* t = static_cast<Transfer*>(f->userData);
    FetchHttpClient& self = *t->client;
    const bool aborted = f->readyState != 4;  // closed before it was done
    if (!t->cancelled) {
      HttpResponse r;
      const unsigned short status = f->status;
      if (!t->cut.empty()) {
        r.error = t->cut;
      } else if (f->numBytes > self.limits_.maxBodyBytes) {
        r.status = status;
        r.error = self.TooBig();
      } else {
        r.status = status;
        if (f->data && f->numBytes > 0) r.body.assign(f->data, static_cast<std::size_t>(f->numBytes));
        if (status == 0)
          r.error = "Network error: no answer (refused, unreachable, or blocked by the browser's CORS check)";
        else if (status >= 400)
          r.error = HttpStatusError(status);
      }
      if (r.error.empty() && (status < 200 || status >= 300)) r.error = HttpStatusError(status);
      self.finished_.push_back({std::move(t->done), std::move(r)});
    }
    t->fetch = nullptr;
    if (!aborted) emscripten_fetch_close(f);  // an abort is being closed by the caller already
    if (!t->cancelled) self.active_.erase(t);
  }

  HttpLimits limits_;
  std::unordered_map<Transfer*, std::unique_ptr<Transfer>> active_;
  std::deque<HttpCompletion> finished_;
};

}  // namespace

std::shared_ptr<HttpClient> MakeFetchHttpClient(HttpLimits limits) { return std::make_shared<FetchHttpClient>(limits); }

}  // namespace engine
