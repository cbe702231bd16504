// HTTP on libcurl's multi interface. Every transfer is an easy handle in one
// multi handle; Poll() advances them with curl_multi_perform (which only does
// what the sockets allow right now) and hands finished ones to their callbacks.
// No threads, no waits: the frame that polls is never held up by the network.
#include "engine/net/http.h"
#include "http_internal.h"

#include <curl/curl.h>

#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>

namespace engine {

namespace {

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
    if (std::string why = CheckRequest(request); !why.empty()) return fail(std::move(why));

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
    RunCompletions(finished_);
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
  std::deque<HttpCompletion> finished_;
};

}  // namespace

std::shared_ptr<HttpClient> MakeCurlHttpClient(HttpLimits limits) { return std::make_shared<CurlHttpClient>(limits); }

}  // namespace engine
