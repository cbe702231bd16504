#include "game/backend/BackendRequests.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <random>
#include <utility>

#include "engine/core/log.h"
#include "engine/services/services.h"
#include "game/backend/Tech.h"
#include "game/data/CatsConfig.h"

namespace {

// A function-local static is built on first use, so it does not depend on the order in which
// globals are set up.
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

// Real time in ms, never going back.
std::int64_t NowMs() {
  const auto& clock = engine::Services::Current().clock;
  return clock ? clock->MonotonicMs() : engine::SystemClock().MonotonicMs();
}

// A draw in [0, 1) for the jitter, from a source of its own: the game's random
// source must not depend on when the network fails. Seeded per process, so
// that two phones do not draw alike.
double Jitter() {
  static std::minstd_rand source(std::random_device{}());
  return std::uniform_real_distribution<double>(0.0, 1.0)(source);
}

}  // namespace

double BackendRequests::RetryDelaySeconds(int failures, double unit) {
  if (failures <= 1) return kRetryDelaySeconds;
  double length = kRetryDelaySeconds;
  for (int n = 1; n < failures && length < kMaxRetryDelaySeconds; ++n) length *= 2;
  length = std::min(length, kMaxRetryDelaySeconds);
  return length * (0.5 + 0.5 * std::clamp(unit, 0.0, 1.0));
}

void BackendRequests::Start() {
  if (!InstanceSlot()) InstanceSlot().Reset(this);
  BackendWorkerEventManager::OnBackendAnswerLoadGame.Raise("");
}

BackendRequests* BackendRequests::Instance() { return InstanceSlot().get(); }

std::string BackendRequests::MakeUrl(const std::string& relativePath) {
  // No slash is put after the version, so relativePath must bring its own.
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
  for (int failures = 1;; failures = std::min(failures + 1, 64)) {  // past 64 the wait is a minute anyway
    BackendRequests* front = Instance();
    if (!front) co_return;  // no front to run on: the request ends quietly
    auto attempt =
        post ? front->PostRequest(url, postData, onSuccess, onError) : front->GetRequest(url, onSuccess, onError);
    const bool succeeded = co_await attempt;
    if (succeeded) co_return;
    // Counted from the failure, in real time.
    const auto waitMs = static_cast<std::int64_t>(RetryDelaySeconds(failures, Jitter()) * 1000.0);
    const std::int64_t due = NowMs() + waitMs;
    auto wait = engine::WaitUntil([due] { return NowMs() >= due; });
    co_await wait;
  }
}

// Not a coroutine itself: the request is built and signed before the task is returned, so the url
// reference is not kept across a wait.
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
  // Computed once and passed on, so the user signature is made from the same hash that is sent.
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
    // Counts as a failed attempt, so Repeat tries again after the delay.
    co_return false;
  }
  auto pending = http->Send(std::move(request));
  engine::HttpResponse response = co_await pending;
  if (response.ok()) {
    // Call swallows what the handler throws, so an answer that arrived still counts as success and
    // is not requested again.
    Call(onSuccess, response.body);
    co_return true;
  }
  Call(onError, response.error);
  co_return false;
}
