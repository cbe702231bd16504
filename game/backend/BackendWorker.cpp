#include "game/backend/BackendWorker.h"

#include <exception>
#include <utility>

#include "engine/core/log.h"
#include "engine/services/services.h"
#include "game/backend/BackendRequests.h"
#include "game/data/CatsConfig.h"

namespace {
// The url carries no scheme: it is the one of the backend address in the
// settings (https where the game runs in a page served over https).
std::string Address(const std::string& url, const std::string& query) {
  return CatsConfig::App::REQUEST_SCHEME() + "://" + url + query;
}
}  // namespace

// Both this and OnDestroy unsubscribe; the flag turns the second call into a no-op.
BackendWorker::~BackendWorker() { Unsubscribe(); }

void BackendWorker::Start() {
  if (!subscribed_) {
    BackendWorkerEventManager::OnNeedGetQuery.Subscribe(this, &BackendWorker::WebGETQuery);
    BackendWorkerEventManager::OnNeedPostQuery.Subscribe(this, &BackendWorker::WebPOSTQuery);
    subscribed_ = true;
  }
  BackendWorkerEventManager::OnBackendAnswerLoadGame.Raise("");
}

void BackendWorker::OnDestroy() { Unsubscribe(); }

void BackendWorker::Unsubscribe() {
  if (!subscribed_) return;
  BackendWorkerEventManager::OnNeedGetQuery.Unsubscribe(this, &BackendWorker::WebGETQuery);
  BackendWorkerEventManager::OnNeedPostQuery.Unsubscribe(this, &BackendWorker::WebPOSTQuery);
  subscribed_ = false;
}

void BackendWorker::WebGETQuery(const std::string& url, const BackendParams& /*queryParamsAsDictionary*/,
                                const std::string& queryParamsAsString, const BackendQueryAnswer& delegateCallback,
                                const BackendQueryAnswer& errorCallback) {
  Send(engine::HttpRequest::Get(Address(url, queryParamsAsString)), delegateCallback, errorCallback);
}

void BackendWorker::WebPOSTQuery(const std::string& url, const BackendParams& queryParamsAsDictionary,
                                 const std::string& queryParamsAsString, const BackendQueryAnswer& delegateCallback,
                                 const BackendQueryAnswer& errorCallback) {
  Send(engine::HttpRequest::PostForm(Address(url, queryParamsAsString), queryParamsAsDictionary),
       delegateCallback, errorCallback);
}

void BackendWorker::Send(engine::HttpRequest request, BackendQueryAnswer delegateCallback,
                         BackendQueryAnswer errorCallback) {
  BackendRequests::AddSignatureHeaders(request);
  const auto& http = engine::Services::Current().http;
  if (!http) {
    engine::Log::Error("Backend query without an HTTP client: " + request.url);
    // Runs before Send returns, unlike errors that come with a response.
    if (errorCallback) errorCallback("no HTTP client");
    return;
  }
  // Captures copies of the callbacks and not the worker, so the answer can be delivered after the
  // worker is gone.
  http->Start(std::move(request), [delegateCallback, errorCallback](const engine::HttpResponse& response) {
    try {
      if (response.ok()) {
        if (delegateCallback) delegateCallback(response.body);
        return;
      }
      engine::Log::Error("Backend query failed: " + response.error);
      if (errorCallback) errorCallback(response.error);
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("A backend answer handler failed: ") + e.what());
    }
  });
}
