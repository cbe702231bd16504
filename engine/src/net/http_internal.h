#pragma once
// Shared by the HTTP clients (libcurl on the desktop, fetch in the browser).
#include <deque>
#include <string>
#include <utility>

#include "engine/net/http.h"

namespace engine {

// "HTTP/1.1 404 Not Found": the error text of an answer with that status.
std::string HttpStatusError(long status);
// Empty when the request may be sent; else why not (a line break in the
// method, URL, content type or a header, a header name that is empty or has ':').
std::string CheckRequest(const HttpRequest& request);

// A finished request waiting for its callback.
struct HttpCompletion {
  HttpClient::Callback done;
  HttpResponse response;
};

// Runs the callbacks of the finished requests in order. Callbacks may start
// requests (or even poll again); each completion is taken off the queue
// before its callback runs, so none runs twice.
inline void RunCompletions(std::deque<HttpCompletion>& finished) {
  while (!finished.empty()) {
    HttpCompletion c = std::move(finished.front());
    finished.pop_front();
    if (c.done) c.done(c.response);
  }
}

}  // namespace engine
