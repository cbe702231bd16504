#pragma once
// The game's request front to its backend: signed GET and POST requests that
// repeat until one attempt succeeds. The first retry comes 2 s after a failed
// attempt; each later wait doubles, up to a minute, and is drawn between half
// and all of its length, so that the clients of an outage come back spread out
// rather than all at once. The waits are real time (the monotonic time of the
// clock service), not game time: a headless run that plays a minute in a
// second still asks no more often than this.
//
// Get and Post return at once; the work runs as a detached engine::Task that
// awaits the engine's HTTP client (`auto pending = http.Send(req); co_await
// pending;` — the awaitable that lets a coroutine wait for a web request) and
// a WaitUntil on the clock between attempts, so no frame ever waits for the network.
// Every continuation and callback runs on the main thread.
//
// Requests run on Instance(), the first BackendRequests component that started;
// before one has started (or after it is gone) a request ends at once without
// calling either callback.
#include <string>

#include "engine/net/http.h"
#include "engine/object/component.h"
#include "engine/time/routine.h"
#include "game/backend/BackendWorkerEventManager.h"

class BackendRequests : public engine::Behaviour {
  ENGINE_COMPONENT(BackendRequests)

 public:
  static constexpr double kRetryDelaySeconds = 2.0;      // after the first failed attempt
  static constexpr double kMaxRetryDelaySeconds = 60.0;  // the longest wait

  // The wait after the `failures`-th failed attempt in a row (from 1):
  // kRetryDelaySeconds after the first; after the n-th, a length
  // L = min(kRetryDelaySeconds * 2^(n-1), kMaxRetryDelaySeconds) scaled by
  // 0.5 + 0.5 * unit, unit in [0, 1) — so never shorter than 2 s.
  static double RetryDelaySeconds(int failures, double unit);

  // Becomes Instance if there is none, then raises OnBackendAnswerLoadGame with "".
  void Start() override;

  static BackendRequests* Instance();
  static bool IsClassReady() { return Instance() != nullptr; }

  // REQUEST_URL + "/" + BACKEND_API_VERSION + relativePath ("/config").
  static std::string MakeUrl(const std::string& relativePath);

  // Start a request that repeats until an attempt succeeds. Either callback may be empty.
  static void Get(const std::string& url, BackendQueryAnswer onSuccess, BackendQueryAnswer onError);
  // postData is sent as an application/x-www-form-urlencoded form, fields in order, escaped.
  static void Post(const std::string& url, const BackendParams& postData, BackendQueryAnswer onSuccess,
                   BackendQueryAnswer onError);

  // One attempt each; completes with true when the request reported no error.
  engine::Task<bool> GetRequest(const std::string& url, BackendQueryAnswer onSuccess, BackendQueryAnswer onError);
  engine::Task<bool> PostRequest(const std::string& url, const BackendParams& postData,
                                 BackendQueryAnswer onSuccess, BackendQueryAnswer onError);

  // Adds "deviceUniqueIdentifier", "AuthorizationHardware" and "AuthorizationUser",
  // the last two from one hardware hash.
  static void AddSignatureHeaders(engine::HttpRequest& request);

 private:
  static engine::Task<> Repeat(std::string url, bool post, BackendParams postData, BackendQueryAnswer onSuccess,
                               BackendQueryAnswer onError);
  static engine::Task<bool> Attempt(engine::HttpRequest request, BackendQueryAnswer onSuccess,
                                    BackendQueryAnswer onError);
};
