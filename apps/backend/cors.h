#pragma once
// Cross-origin answers for the game's page in a browser. The page sends the
// three signature headers, so the browser asks first (an OPTIONS preflight)
// and reads an answer only when it names the page's origin.
//
// Only origins listed exactly ("https://play.example.org", scheme, host and
// port as the browser sends them) are answered; the listed origin is echoed,
// never "*", and no credentials are allowed (the game sends no cookies). Every
// answer says "Vary: Origin", so a cache never hands one origin's answer to
// another. The default list is empty: no page of another origin reads anything.
#include <string>
#include <vector>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace backend {

// Throws BackendError for an entry that is not "http(s)://host[:port]" (no
// path, no wildcard, no trailing slash).
void CheckAllowedOrigins(const std::vector<std::string>& origins);

bool OriginAllowed(const std::vector<std::string>& allowed, const std::string& origin);

// Adds Vary and, for an allowed Origin, Access-Control-Allow-Origin.
void AddCorsHeaders(const std::vector<std::string>& allowed, const httplib::Request& req, httplib::Response& res);

// Answers a preflight for a route that takes `method`: 204 with the methods,
// headers and lifetime allowed when the origin is allowed and it asks for that
// method and only the game's headers; else 403 without them.
void AnswerPreflight(const std::vector<std::string>& allowed, const std::string& method, const httplib::Request& req,
                     httplib::Response& res);

}  // namespace backend
