// The backend's request parsing: any bytes a client can send on a connection,
// through the limits of the connection thread and then httplib's parsing, the
// signature check, the routes and the form parsing, into an in-memory
// database. Every answer is one well-formed HTTP status line, and the salt
// never comes back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "backend_server.h"
#include "engine/core/log.h"
#include "request_frame.h"

namespace {

constexpr const char* kSalt = "k7Qm2xRv9Lp";

backend::BackendServer& Server() {
  static backend::BackendServer* server = [] {
    engine::Log::SetConsoleLevel(engine::LogType::Error);
    backend::BackendOptions options;
    options.configText = R"({"config_version":1,"levels_models":[]})";
    options.databasePath = ":memory:";
    options.salt = kSalt;
    options.clock = [] { return std::int64_t{1000}; };
    return new backend::BackendServer(std::move(options));
  }();
  return *server;
}

[[noreturn]] void Fail(const char* what, const std::string& answer) {
  std::fprintf(stderr, "%s: %s\n", what, answer.substr(0, 200).c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view received(reinterpret_cast<const char*>(data), size);
  const backend::RequestFrame frame = backend::FrameRequest(received, backend::FrameLimits{});
  if (frame.state == backend::RequestFrame::State::Complete && (frame.length > size || frame.length < 4))
    Fail("a request that ends outside what was received", std::string(received));

  const std::string answer = Server().Answer(received);
  if (answer.empty()) return 0;  // nothing to answer: the connection closes
  if (answer.rfind("HTTP/1.1 ", 0) != 0 || answer.size() < 12 || answer.find("\r\n\r\n") == std::string::npos)
    Fail("not an HTTP answer", answer);
  const int status = std::atoi(answer.substr(9, 3).c_str());
  if (status < 200 || status > 599) Fail("a status out of range", answer);
  if (answer.find(kSalt) != std::string::npos) Fail("the salt in an answer", answer);
  return 0;
}
