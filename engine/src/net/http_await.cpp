#include "engine/net/http.h"

namespace engine {

HttpClient::Awaiter HttpClient::Send(HttpRequest request) { return Awaiter{this, std::move(request)}; }

// Starts the request; the scheduler resumes the awaiting routine or task in
// its next pass after the response arrives.
void HttpClient::Awaiter::Begin(detail::Waker waker) {
  auto out = response;
  client->Start(std::move(request), [out, waker](const HttpResponse& r) {
    *out = r;
    waker.Wake();
  });
}

}  // namespace engine
