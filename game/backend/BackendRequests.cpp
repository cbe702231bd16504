#include "game/backend/BackendRequests.h"

#include <exception>
#include <memory>
#include <utility>

#include "engine/core/log.h"
#include "engine/services/services.h"
#include "game/backend/Tech.h"
#include "game/data/CatsConfig.h"

namespace {

engine::Ref<BackendRequests>& InstanceSlot() {
  static engine::Ref<BackendRequests> instance;
  return instance;
}

// A handler that throws must not end the request loop or reach the scheduler.
void Call(const BackendQueryAnswer& callback, const std::string& text) {
  if (!callback) return;
  try {
    callback(text);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("A backend answer handler failed: ") + e.what());
  } catch (...) {
    engine::Log::Error("A backend answer handler failed");
  }
}

}  // namespace

void BackendRequests::Start() {
  if (!InstanceSlot()) InstanceSlot().Reset(this);
  BackendWorkerEventManager::OnBackendAnswerLoadGame.Raise("");
}

BackendRequests* BackendRequests::Instance() { return InstanceSlot().get(); }

std::string BackendRequests::MakeUrl(const std::string& relativePath) {
  return CatsConfig::App::REQUEST_URL() + "/" + CatsConfig::App::BACKEND_API_VERSION + relativePath;
}

void BackendRequests::Get(const std::string& url, BackendQueryAnswer onSuccess, BackendQueryAnswer onError) {
  engine::Spawn(Repeat(url, false, {}, std::move(onSuccess), std::move(onError)));
}

void BackendRequests::Post(const std::string& url, const BackendParams& postData, BackendQueryAnswer onSuccess,
                           BackendQueryAnswer onError) {
  engine::Spawn(Repeat(url, true, postData, std::move(onSuccess), std::move(onError)));
}

engine::Task<> BackendRequests::Repeat(std::string url, bool post, BackendParams postData, BackendQueryAnswer onSuccess,
                                       BackendQueryAnswer onError) {
  for (;;) {
    BackendRequests* front = Instance();
    if (!front) co_return;  // no front to run on: the request ends quietly
    auto attempt =
        post ? front->PostRequest(url, postData, onSuccess, onError) : front->GetRequest(url, onSuccess, onError);
    const bool succeeded = co_await attempt;
    if (succeeded) co_return;
    // Counted from the moment this step was due, in game time: a steady 2 s cadence.
    co_await engine::WaitSeconds(kRetryDelaySeconds);
  }
}

engine::Task<bool> BackendRequests::GetRequest(const std::string& url, BackendQueryAnswer onSuccess,
                                               BackendQueryAnswer onError) {
  engine::HttpRequest request = engine::HttpRequest::Get(url);
  AddSignatureHeaders(request);
  return Attempt(std::move(request), std::move(onSuccess), std::move(onError));
}

engine::Task<bool> BackendRequests::PostRequest(const std::string& url, const BackendParams& postData,
                                                BackendQueryAnswer onSuccess, BackendQueryAnswer onError) {
  engine::HttpRequest request = engine::HttpRequest::PostForm(url, postData);
  AddSignatureHeaders(request);
  return Attempt(std::move(request), std::move(onSuccess), std::move(onError));
}

void BackendRequests::AddSignatureHeaders(engine::HttpRequest& request) {
  const std::string hardware = Tech::SignHardware();
  request.headers.emplace_back("deviceUniqueIdentifier", Tech::DeviceIdentifier());
  request.headers.emplace_back("AuthorizationHardware", hardware);
  request.headers.emplace_back("AuthorizationUser", Tech::SignUser(hardware));
}

engine::Task<bool> BackendRequests::Attempt(engine::HttpRequest request, BackendQueryAnswer onSuccess,
                                            BackendQueryAnswer onError) {
  // Held for the whole wait: the client must outlive the transfer.
  std::shared_ptr<engine::HttpClient> http = engine::Services::Current().http;
  if (!http) {
    Call(onError, "no HTTP client");
    co_return false;
  }
  auto pending = http->Send(std::move(request));
  engine::HttpResponse response = co_await pending;
  if (response.ok()) {
    Call(onSuccess, response.body);
    co_return true;
  }
  Call(onError, response.error);
  co_return false;
}
