#pragma once
// Shared by the HTTP clients (libcurl on the desktop, fetch in the browser).
#include <string>

#include "engine/net/http.h"

namespace engine {

// "HTTP/1.1 404 Not Found": the error text of an answer with that status.
std::string HttpStatusError(long status);
// Empty when the request may be sent; else why not (a line break in the
// method, URL, content type or a header, a header name that is empty or has ':').
std::string CheckRequest(const HttpRequest& request);

}  // namespace engine
