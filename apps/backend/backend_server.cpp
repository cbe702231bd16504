/*
 * Serves a small HTTP API that hands out a configuration text and stores device tokens. One
 * connection thread owns the client sockets: it polls them, gathers bytes and queues a complete
 * request in `jobs`. Workers run it through httplib's routing in memory, put the answer in `done`
 * and write to the wake pipe, so that the connection thread sends it and closes. Each queue has
 * its own mutex, and answers find their connection by id rather than by descriptor. Routes are
 * installed at construction; Start creates the threads, and Stop ends the connection thread before
 * the workers.
 */
#include "backend_server.h"
#include "cors.h"

#include <fcntl.h>
#include <httplib.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/services/md5.h"
#include "request_frame.h"
#include "token_store.h"

namespace backend {

namespace {

constexpr const char* kDeviceHeader = "deviceUniqueIdentifier";
constexpr const char* kHardwareHeader = "AuthorizationHardware";
constexpr const char* kUserHeader = "AuthorizationUser";
constexpr std::size_t kMaxLoggedBytes = 128;

// Wall-clock time for the stored tokens, used when the options bring no clock. Timeouts use the
// steady clock instead, so setting the system time does not expire connections.
std::int64_t SystemMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Both ends are excluded: 0x20 is the space and 0x7F is DEL, so "a b" is no valid device id.
bool IsVisibleAscii(unsigned char c) { return c > 0x20 && c < 0x7F; }

// Client-supplied text made safe for a log line: printable ASCII only, capped.
std::string ForLog(std::string_view text) {
  // A dash keeps an empty value visible as a field of its own in the log line.
  if (text.empty()) return "-";
  std::string out;
  for (std::size_t i = 0; i < text.size() && i < kMaxLoggedBytes; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    out += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
  }
  if (text.size() > kMaxLoggedBytes) out += "...";
  return out;
}

bool ValidDeviceId(std::string_view id) {
  if (id.empty() || id.size() > kMaxDeviceIdBytes) return false;
  for (char c : id)
    if (!IsVisibleAscii(static_cast<unsigned char>(c))) return false;
  return true;
}

// Well-formed UTF-8 (what both databases store as text): no overlong forms,
// no surrogates, nothing past U+10FFFF.
bool ValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length of the sequence: 0xE2 is 1110 0010, so it starts three bytes.
    // A stray continuation byte such as 0x80 matches no pattern and gives 0, which is refused.
    std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    // Keeps the payload bits of the lead byte; the loop adds six from each continuation byte. For
    // E2 82 AC the value goes 0x2, 0x82, 0x20AC.
    std::uint32_t cp = n == 1 ? b : n == 2 ? (b & 0x1Fu) : n == 3 ? (b & 0x0Fu) : (b & 0x07u);
    for (std::size_t k = 1; k < n; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c >> 6) != 0x2) return false;
      cp = (cp << 6) | (c & 0x3Fu);
    }
    // The bit patterns alone let too much through: C0 AF decodes to 0x2F, which fits in one byte,
    // so the two-byte form is refused as overlong.
    if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n;
  }
  return true;
}

bool ValidToken(std::string_view token) {
  if (token.empty() || token.size() > kMaxTokenBytes) return false;
  for (char c : token) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return false;  // no control characters
  }
  // Bytes from 0x80 up pass the loop above and are judged here as whole sequences.
  return ValidUtf8(token);
}

// Equal-length comparison that does not stop at the first difference.
bool SameDigest(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  // Differing bits of any position stay set in `diff`, so the result is known only after the last
  // byte.
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// Exactly one non-empty value of the header, or nothing.
std::optional<std::string> SingleHeader(const httplib::Request& req, const char* name) {
  // A repeated header is refused instead of taking one of its values, so the value checked by
  // Authorized is the one a route reads afterwards.
  if (req.get_header_value_count(name) != 1) return std::nullopt;
  std::string value = req.get_header_value(name);
  if (value.empty()) return std::nullopt;
  return value;
}

// The user header must equal the MD5 hex digest of salt, device id and hardware value joined in
// that order. The comparison is byte for byte, so the case of the hex digits matters.
bool Authorized(const httplib::Request& req, const std::string& salt) {
  auto device = SingleHeader(req, kDeviceHeader);
  auto hardware = SingleHeader(req, kHardwareHeader);
  auto user = SingleHeader(req, kUserHeader);
  if (!device || !hardware || !user) return false;
  return SameDigest(*user, engine::Md5Hex(salt + *device + *hardware));
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Turns '+' into a space and %XX into one byte: "a+b%2Fc" becomes "a b/c". The result can hold any
// byte, including zero, so callers must validate it.
std::optional<std::string> FormDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      // Both digits must exist: in "%4" the index i + 2 is past the end, while in "%41" it is the
      // last character.
      if (i + 2 >= text.size()) return std::nullopt;
      int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

using FormFields = std::vector<std::pair<std::string, std::string>>;

// An application/x-www-form-urlencoded body; nothing when an escape is broken.
std::optional<FormFields> ParseForm(std::string_view body) {
  FormFields fields;
  while (!body.empty()) {
    std::size_t amp = body.find('&');
    std::string_view pair = body.substr(0, amp);
    // The body is split before anything is decoded, so an escaped "%26" stays inside its value:
    // "token=a%26b&&x" gives token "a&b" and x with an empty value, and the empty pair is skipped.
    body = amp == std::string_view::npos ? std::string_view{} : body.substr(amp + 1);
    if (pair.empty()) continue;
    std::size_t eq = pair.find('=');
    auto name = FormDecode(pair.substr(0, eq));
    auto value = FormDecode(eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1));
    if (!name || !value) return std::nullopt;
    fields.emplace_back(std::move(*name), std::move(*value));
  }
  return fields;
}

// The game's web form sends application/x-www-form-urlencoded; its plain
// client sends the same body with no content type at all.
bool FormContentType(const httplib::Request& req) {
  if (!req.has_header("Content-Type")) return true;
  std::string type = req.get_header_value("Content-Type");
  // Parameters after ';' and trailing blanks are cut off and the case is levelled, so
  // "Application/X-WWW-Form-Urlencoded ; charset=UTF-8" is accepted.
  type = type.substr(0, type.find(';'));
  while (!type.empty() && std::isspace(static_cast<unsigned char>(type.back()))) type.pop_back();
  for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return type == "application/x-www-form-urlencoded";
}

std::string StatusText(int status) {
  switch (status) {
    case 400: return "bad request";
    case 404: return "not found";
    case 413: return "payload too large";
    case 414: return "uri too long";
    default: return "error " + std::to_string(status);
  }
}

const char* ReasonPhrase(int status) {
  switch (status) {
    case 400: return "Bad Request";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Error";
  }
}

// An answer the connection thread sends itself, before any worker saw the request.
std::string RawAnswer(int status, const std::string& text) {
  // The newline is added before the length is taken: "request timeout" is 15 bytes and is
  // announced as 16.
  const std::string body = text + "\n";
  return "HTTP/1.1 " + std::to_string(status) + " " + ReasonPhrase(status) +
         "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

// The start of a request line, for the log line of a request refused early.
std::string RequestLineForLog(std::string_view received) {
  std::string_view line = received.substr(0, received.find("\r\n"));
  const std::size_t method = line.find(' ');
  // No space has arrived yet, so there is no path to show: up to 16 bytes stand for the method and
  // a dash for the path. Nothing received at all gives "- -".
  if (method == std::string_view::npos) return ForLog(line.substr(0, 16)) + " -";
  std::string_view path = line.substr(method + 1);
  path = path.substr(0, path.find(' '));
  return ForLog(line.substr(0, method)) + " " + ForLog(path);
}

// A whole request held in memory, for httplib's request processing; the
// answer is collected the same way. No socket is behind it.
class MemoryStream final : public httplib::Stream {
 public:
  // `in` is kept as a view, so the request bytes must outlive the stream; Router::Answer creates
  // and drops the stream within one call.
  MemoryStream(std::string_view in, std::string ip, int port) : in_(in), ip_(std::move(ip)), port_(port) {}
  bool is_readable() const override { return true; }
  bool is_writable() const override { return true; }
  ssize_t read(char* ptr, size_t size) override {
    // Never more than what is left; once the request is used up this is 0, which httplib takes as
    // the end of the stream.
    const std::size_t n = std::min(size, in_.size() - at_);
    std::memcpy(ptr, in_.data() + at_, n);
    at_ += n;
    return static_cast<ssize_t>(n);
  }
  ssize_t write(const char* ptr, size_t size) override {
    out.append(ptr, size);
    return static_cast<ssize_t>(size);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = ip_;
    port = port_;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip.clear();
    port = 0;
  }
  socket_t socket() const override { return INVALID_SOCKET; }

  std::string out;

 private:
  std::string_view in_;
  std::size_t at_ = 0;
  std::string ip_;
  int port_;
};

// httplib's routing and request processing over a request already in memory.
class Router final : public httplib::Server {
 public:
  // Works on a stream of its own for each call, which lets several workers answer through the same
  // Router. The routes must be installed before the first call.
  std::string Answer(std::string_view request, const std::string& ip, int port) {
    MemoryStream stream(request, ip, port);
    bool closed = false;
    // Closing is requested because a connection carries one request here; there is no keep-alive.
    process_request(stream, /*close_connection=*/true, closed, nullptr);
    // The body is here already: a "100 Continue" was sent by the connection
    // thread if the client waited for one, and is not part of the answer.
    static constexpr std::string_view kInterim = "HTTP/1.1 100 Continue\r\n\r\n";
    if (std::string_view(stream.out).substr(0, kInterim.size()) == kInterim) stream.out.erase(0, kInterim.size());
    return std::move(stream.out);
  }
};

using SteadyClock = std::chrono::steady_clock;

SteadyClock::time_point After(double seconds) {
  return SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seconds));
}

void SetNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

std::string PeerAddress(const sockaddr_storage& addr, int& port) {
  // The buffers start empty, so if the lookup fails the caller gets an empty address and port 0.
  // The numeric flags keep a slow name lookup off the connection thread.
  char host[NI_MAXHOST] = "", service[NI_MAXSERV] = "";
  ::getnameinfo(reinterpret_cast<const sockaddr*>(&addr), sizeof addr, host, sizeof host, service, sizeof service,
                NI_NUMERICHOST | NI_NUMERICSERV);
  port = std::atoi(service);
  return host;
}

void Plain(httplib::Response& res, int status, const std::string& text) {
  res.status = status;
  res.set_content(text + "\n", "text/plain");
}

}  // namespace

std::string ReadConfigFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw BackendError("configuration file " + path + " is missing or unreadable");
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) throw BackendError("configuration file " + path + " could not be read");
  std::string config = text.str();
  // With exceptions switched off a syntax error shows up as a discarded value. The parsed form
  // serves as a check alone: the file's text is returned unchanged, with its formatting and key
  // order.
  nlohmann::json parsed = nlohmann::json::parse(config, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object())
    throw BackendError("configuration file " + path + " does not hold a JSON object");
  return config;
}

struct BackendServer::Impl {
  // --- what the connection thread keeps per connection ----------------------
  struct Connection {
    int fd = -1;
    std::string ip;
    int port = 0;
    // `in` grows until a whole request is framed and is then moved into the job; `out` is filled
    // by Reply, and `sent` counts the bytes of it the socket has taken.
    std::string in, out;
    std::size_t sent = 0;
    bool continued = false;  // "100 Continue" sent
    // Set on entering Reading, Writing and Draining and not extended by progress, so a client
    // sending one byte at a time still runs out of time. It is ignored while a worker has the
    // request.
    SteadyClock::time_point deadline;
    enum class Phase { Reading, Working, Writing, Draining } phase = Phase::Reading;
  };
  // A job owns its copy of the request, so a worker never touches a Connection; `id` leads the
  // answer back.
  struct Job {
    std::uint64_t id;
    std::string request, ip;
    int port;
  };

  BackendOptions options;
  std::unique_ptr<TokenStore> store;
  Router http;
  FrameLimits limits;

  int listener = -1;
  // Workers and Stop write to wake[1]; the connection thread polls wake[0] next to its sockets.
  int wake[2] = {-1, -1};
  // Kept by the connection thread alone: the connections still sending their
  // request, and until when the listener is left out of the poll set (no
  // descriptor was left for a new connection).
  std::size_t reading = 0;
  SteadyClock::time_point acceptPausedUntil{};
  std::thread io;
  std::vector<std::thread> workers;
  std::atomic<bool> stopping{false};
  std::atomic<std::uint64_t> wakeups{0};
  int port = 0;

  std::mutex jobsMutex;
  std::condition_variable jobsReady;
  std::deque<Job> jobs;
  std::mutex doneMutex;
  std::vector<std::pair<std::uint64_t, std::string>> done;

  // The options are checked first, since opening the store and the limits below depend on them. A
  // database failure is passed on as BackendError, the type the other start-up errors use.
  explicit Impl(BackendOptions o) : options(Checked(std::move(o))) {
    try {
      store = OpenTokenStore(options.databasePath, WorkerCount());
    } catch (const DatabaseError& e) {
      throw BackendError(e.what());
    }
    limits = FrameLimits{options.maxHeadBytes, options.maxHeaders, options.maxBodyBytes};
    Routes();
  }

  static BackendOptions Checked(BackendOptions o) {
    if (o.salt.empty()) throw BackendError("the request salt is empty");
    // Zero or negative timeouts and connection counts are raised to 1 instead of refused. An empty
    // salt has no usable default and is an error.
    if (o.requestTimeoutSeconds <= 0) o.requestTimeoutSeconds = 1;
    if (o.writeTimeoutSeconds <= 0) o.writeTimeoutSeconds = 1;
    if (o.maxConnections < 1) o.maxConnections = 1;
    if (!o.clock) o.clock = SystemMillis;
    CheckAllowedOrigins(o.allowedOrigins);
    return o;
  }
  int WorkerCount() const {
    if (options.workers > 0) return options.workers;
    // hardware_concurrency may return 0 when the number is unknown; the lower bound of 4 covers
    // that case as well as small machines.
    return std::max(4, static_cast<int>(std::thread::hardware_concurrency()));
  }

  // Frames the bytes again, so it also serves callers that come without the connection thread.
  // Here nothing more can arrive, so an incomplete request is answered as a timeout.
  std::string Answer(std::string_view received, const std::string& ip, int port) {
    const RequestFrame frame = FrameRequest(received, limits);
    if (frame.state == RequestFrame::State::Refused) return Refused(received, frame.status, frame.reason);
    if (frame.state == RequestFrame::State::Incomplete) return Refused(received, 408, "request timeout");
    return http.Answer(received.substr(0, frame.length), ip, port);
  }
  static std::string Refused(std::string_view received, int status, const std::string& reason) {
    engine::Log::Info(RequestLineForLog(received) + " " + std::to_string(status) + " refused: " + reason);
    return RawAnswer(status, reason);
  }

  void Routes() {
    // The same body limit as in `limits`, so httplib and the framing step agree on what is too
    // large.
    http.set_payload_max_length(options.maxBodyBytes);

    http.Get("/v1/health", [](const httplib::Request&, httplib::Response& res) { Plain(res, 200, "ok"); });

    http.Get("/v1/config", [this](const httplib::Request& req, httplib::Response& res) {
      if (!Authorized(req, options.salt)) return Plain(res, 401, "unauthorized");
      res.status = 200;
      res.set_content(options.configText, "application/json");
    });

    http.Post("/v1/firebase", [this](const httplib::Request& req, httplib::Response& res) {
      if (!Authorized(req, options.salt)) return Plain(res, 401, "unauthorized");
      std::string device = req.get_header_value(kDeviceHeader);
      // Authorized has already made sure that this header is present once and not empty; this adds
      // the length limit and the character check before the id reaches the store.
      if (!ValidDeviceId(device)) return Plain(res, 400, "bad device identifier");
      if (!FormContentType(req)) return Plain(res, 415, "expected application/x-www-form-urlencoded");
      auto form = ParseForm(req.body);
      if (!form) return Plain(res, 400, "malformed form body");
      const std::string* token = nullptr;
      // Other fields are ignored, but a second token is refused, as there is no rule for which one
      // counts. The pointer refers into `form`, which lives until the handler returns.
      for (const auto& [name, value] : *form) {
        if (name != "token") continue;
        if (token) return Plain(res, 400, "more than one token");
        token = &value;
      }
      if (!token || !ValidToken(*token)) return Plain(res, 400, "missing or invalid token");
      if (!store->Save(device, *token, options.clock())) return Plain(res, 500, "storage error");
      Plain(res, 200, "ok");
    });

    // Known routes asked with any other method httplib routes: 405, with the
    // methods the route takes (HEAD is answered wherever GET is).
    struct KnownRoute {
      const char* path;
      bool get;
    };
    for (const KnownRoute& route : {KnownRoute{"/v1/config", true}, KnownRoute{"/v1/health", true},
                                    KnownRoute{"/v1/firebase", false}}) {
      // For example, POST /v1/health gets 405 with "Allow: GET, HEAD", where an unregistered
      // method would end in a plain 404.
      const char* allow = route.get ? "GET, HEAD" : "POST";
      auto wrongMethod = [allow](const httplib::Request&, httplib::Response& res) {
        res.set_header("Allow", allow);
        Plain(res, 405, "method not allowed");
      };
      if (route.get)
        http.Post(route.path, wrongMethod);
      else
        http.Get(route.path, wrongMethod);
      http.Put(route.path, wrongMethod);
      http.Patch(route.path, wrongMethod);
      http.Delete(route.path, wrongMethod);
    }

    // The browser's preflights, and the CORS headers of every answer (cors.h).
    http.Options("/v1/config", [this](const httplib::Request& req, httplib::Response& res) {
      AnswerPreflight(options.allowedOrigins, "GET", req, res);
    });
    http.Options("/v1/firebase", [this](const httplib::Request& req, httplib::Response& res) {
      AnswerPreflight(options.allowedOrigins, "POST", req, res);
    });
    http.set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      AddCorsHeaders(options.allowedOrigins, req, res);
    });

    // Statuses httplib sets itself (404, 413, 400 for a broken request) get a short text.
    http.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request&, httplib::Response& res) {
          // Handlers here set their own text, so a filled body is left alone.
          if (res.body.empty()) Plain(res, res.status, StatusText(res.status));
          return httplib::Server::HandlerResponse::Handled;
        }));

    http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
      std::string what = "unknown exception";
      try {
        // Rethrowing is the way to reach the message inside an exception_ptr. The message goes to
        // the log, while the client gets a fixed text.
        if (ep) std::rethrow_exception(ep);
      } catch (const std::exception& e) {
        what = e.what();
      } catch (...) {
      }
      engine::Log::Error("request failed: " + what);
      Plain(res, 500, "internal error");
    });

    // One line per request. Only the device id is taken from the headers:
    // the signature values never reach the log.
    http.set_logger([](const httplib::Request& req, const httplib::Response& res) {
      std::string line = ForLog(req.method) + " " + ForLog(req.path) + " " + std::to_string(res.status) +
                         " device=" + ForLog(req.get_header_value(kDeviceHeader));
      if (res.status >= 500)
        engine::Log::Warning(line);
      else
        engine::Log::Info(line);
    });
  }

  // --- the connection thread ----------------------------------------------

  void Wake() {
    const char b = 1;
    // The result may be ignored: the pipe does not block, and if it is full there are unread bytes
    // in it, so the connection thread is going to wake anyway.
    [[maybe_unused]] ssize_t n = ::write(wake[1], &b, 1);
  }

  // Phase changes go through here to keep `reading` right. The comparisons count as 0 or 1:
  // Reading to Working lowers it by one, Writing to Draining leaves it as it is.
  void Enter(Connection& c, Connection::Phase phase) {
    reading -= c.phase == Connection::Phase::Reading;
    reading += phase == Connection::Phase::Reading;
    c.phase = phase;
  }

  // Invalidates `it` and references to its connection; iterators to other entries of the map stay
  // valid.
  void Close(std::map<std::uint64_t, Connection>& conns, std::map<std::uint64_t, Connection>::iterator it) {
    reading -= it->second.phase == Connection::Phase::Reading;
    ::close(it->second.fd);
    conns.erase(it);
    acceptPausedUntil = {};  // a descriptor is free again
  }

  // Starts sending an answer; the connection closes once it is taken.
  void Reply(Connection& c, std::string answer) {
    c.out = std::move(answer);
    c.sent = 0;
    Enter(c, Connection::Phase::Writing);
    c.deadline = After(options.writeTimeoutSeconds);
  }

  // After the answer: no more writes, then what the client still sends is read
  // and dropped for a moment, so that closing does not reset the answer away.
  void Linger(Connection& c) {
    ::shutdown(c.fd, SHUT_WR);
    Enter(c, Connection::Phase::Draining);
    // A fresh limit of one second, so a client that keeps its side open cannot hold the descriptor
    // for long.
    c.deadline = After(1.0);
  }

  void Accept(std::map<std::uint64_t, Connection>& conns, std::uint64_t& nextId) {
    for (;;) {
      sockaddr_storage addr{};
      socklen_t len = sizeof addr;
      // Non-blocking from the start, since one thread serves all the sockets and a blocking call
      // would stall the others.
      const int fd = ::accept4(listener, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR) continue;
        if (errno == EMFILE || errno == ENFILE) {
          // Closing the evicted connection frees a descriptor, so accept is tried again at once.
          if (EvictOldest(conns)) continue;
          // Nothing to give way: the waiting connection would keep the
          // listener readable and poll would return at once, again and again.
          // It waits in the backlog until a connection closes (or a second).
          engine::Log::Warning(std::string("no descriptor for a new connection: ") + std::strerror(errno));
          acceptPausedUntil = After(1.0);
        }
        return;  // EAGAIN: all taken; anything else: tried again at the next wake
      }
      // The limit covers connections still sending their request; those being worked on or
      // answered are not counted. With a limit of 2 and 2 reading, the older is dropped first and
      // the count is 2 again after the new one.
      if (reading >= options.maxConnections) EvictOldest(conns);
      Connection c;
      c.fd = fd;
      c.ip = PeerAddress(addr, c.port);
      c.deadline = After(options.requestTimeoutSeconds);
      conns.emplace(nextId++, std::move(c));
      // A new Connection starts in Reading without passing through Enter, so it is counted by
      // hand.
      ++reading;
    }
  }

  // The connection that has been sending its request longest gives way.
  bool EvictOldest(std::map<std::uint64_t, Connection>& conns) {
    // Ids rise with each accept and the map is ordered by id, so the first match is the oldest.
    for (auto it = conns.begin(); it != conns.end(); ++it) {
      if (it->second.phase != Connection::Phase::Reading) continue;
      engine::Log::Info(RequestLineForLog(it->second.in) + " 503 refused: too many connections");
      const std::string answer = RawAnswer(503, "too many connections");
      // Sent once, without waiting and without Linger, because the descriptor is needed now. If
      // the socket does not take the answer, the client just sees the connection close.
      [[maybe_unused]] ssize_t n = ::send(it->second.fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      Close(conns, it);
      return true;
    }
    return false;
  }

  // Reads what is there; hands a whole request to the workers or refuses it.
  // False when the connection is to be closed.
  bool Read(std::uint64_t id, Connection& c) {
    char buf[16 * 1024];
    for (;;) {
      const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
      // Nothing more to read for now keeps the connection; other errors close it.
      if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
      if (n == 0) return false;  // the client gave up
      // After the answer, input is thrown away until the client closes its side, which the line
      // above reports as 0.
      if (c.phase == Connection::Phase::Draining) continue;
      c.in.append(buf, static_cast<std::size_t>(n));
      const RequestFrame frame = FrameRequest(c.in, limits);
      if (frame.state == RequestFrame::State::Incomplete) {
        // The client holds its body back until it is told to go on, so without this the request
        // would wait for its deadline. The flag keeps the line from being sent twice.
        if (frame.expectsContinue && !c.continued) {
          static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
          [[maybe_unused]] ssize_t sent = ::send(c.fd, kContinue.data(), kContinue.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
          c.continued = true;
        }
        continue;
      }
      if (frame.state == RequestFrame::State::Refused) {
        Reply(c, Refused(c.in, frame.status, frame.reason));
        return true;
      }
      // Bytes after the first request are cut off; the connection closes after one answer, so they
      // would not be served.
      c.in.resize(frame.length);
      // The phase must change before the next poll: in Working the socket is not watched, and
      // neither timeout nor eviction touches it.
      Enter(c, Connection::Phase::Working);
      {
        // The block releases the mutex before the notification, so the woken worker does not run
        // straight into a held lock.
        std::lock_guard lock(jobsMutex);
        jobs.push_back(Job{id, std::move(c.in), c.ip, c.port});
      }
      jobsReady.notify_one();
      return true;
    }
  }

  // Sends what the socket takes; false when the connection is to be closed.
  bool Write(Connection& c) {
    while (c.sent < c.out.size()) {
      const ssize_t n = ::send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
      // A full socket buffer keeps the connection, and `sent` remembers where the next call
      // resumes.
      if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
      c.sent += static_cast<std::size_t>(n);
    }
    Linger(c);
    return true;
  }

  void RunConnections() {
    // Local to this thread, so connections need no lock.
    std::map<std::uint64_t, Connection> conns;  // by id: the oldest first
    std::uint64_t nextId = 1;
    std::vector<pollfd> fds;
    std::vector<std::uint64_t> ids;
    reading = 0;
    acceptPausedUntil = {};
    while (!stopping) {
      fds.clear();
      ids.clear();
      // The poll sleeps until the nearest deadline or the end of the accept pause, and for one
      // second at most.
      auto soonest = SteadyClock::now() + std::chrono::seconds(1);
      const bool listening = SteadyClock::now() >= acceptPausedUntil;
      if (!listening) soonest = std::min(soonest, acceptPausedUntil);
      fds.push_back({listening ? listener : -1, POLLIN, 0});  // poll skips a negative descriptor
      fds.push_back({wake[0], POLLIN, 0});
      for (auto& [id, c] : conns) {
        // Left out so that a client sending more, or hanging up, does not wake the thread while a
        // worker has the request.
        if (c.phase == Connection::Phase::Working) continue;
        fds.push_back({c.fd, static_cast<short>(c.phase == Connection::Phase::Writing ? POLLOUT : POLLIN), 0});
        // Pushed together with `fds`: ids[i - 2] belongs to fds[i], because the first two slots
        // are the listener and the pipe.
        ids.push_back(id);
        soonest = std::min(soonest, c.deadline);
      }
      // The cast cuts off fractions, so 0.4 ms left becomes 0; the added millisecond makes poll
      // wait past the deadline instead of spinning just before it. The clamp turns a deadline
      // already passed into a short or zero wait.
      const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(soonest - SteadyClock::now()).count();
      ::poll(fds.data(), fds.size(), static_cast<int>(std::clamp<long long>(wait + 1, 0, 1000)));
      wakeups.fetch_add(1, std::memory_order_relaxed);
      if (stopping) break;

      if (fds[1].revents) {
        char drain[64];
        // The pipe is emptied before `done` is taken. In the other order, the wake-up byte of an
        // answer added in between could be swallowed and the answer left until the next wake.
        while (::read(wake[0], drain, sizeof drain) > 0) {
        }
        std::vector<std::pair<std::uint64_t, std::string>> answers;
        {
          std::lock_guard lock(doneMutex);
          // Swapping keeps the lock short: the answers are handled after it is released, while
          // workers go on adding to `done`.
          answers.swap(done);
        }
        for (auto& [id, answer] : answers)
          if (auto it = conns.find(id); it != conns.end()) Reply(it->second, std::move(answer));
      }
      for (std::size_t i = 2; i < fds.size(); ++i) {
        if (!fds[i].revents) continue;
        auto it = conns.find(ids[i - 2]);
        if (it == conns.end()) continue;
        Connection& c = it->second;
        // Hang-ups and socket errors also arrive here, and the send or recv then reports them.
        const bool keep = c.phase == Connection::Phase::Writing ? Write(c) : Read(it->first, c);
        if (!keep) Close(conns, it);
      }
      const auto now = SteadyClock::now();
      for (auto it = conns.begin(); it != conns.end();) {
        Connection& c = it->second;
        if (c.phase == Connection::Phase::Working || now < c.deadline) {
          ++it;
          continue;
        }
        // A late request still gets an answer, and Reply gives it a new deadline for sending.
        // Connections late in Writing or Draining are closed below.
        if (c.phase == Connection::Phase::Reading) {  // the whole request did not arrive in time
          Reply(c, Refused(c.in, 408, "request timeout"));
          ++it;
          continue;
        }
        // Steps on before Close erases the entry, as the erased iterator could not be advanced.
        auto gone = it++;
        Close(conns, gone);
      }
      // Comes last, so connections closed in this round have already given back their descriptors
      // and their share of `reading` before an eviction is considered.
      if (fds[0].revents) Accept(conns, nextId);
    }
    for (auto& [id, c] : conns) ::close(c.fd);
  }

  // --- the workers ----------------------------------------------------------

  void RunWorker() {
    for (;;) {
      Job job;
      {
        std::unique_lock lock(jobsMutex);
        // The condition is tested again after each wake, which covers spurious wake-ups and jobs
        // another worker has already taken.
        jobsReady.wait(lock, [&] { return stopping || !jobs.empty(); });
        // Stopping wins over waiting jobs: what is still queued is not answered.
        if (stopping) return;
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      // Runs without a lock, so a slow database write holds up this worker and not the queue.
      std::string answer = http.Answer(job.request, job.ip, job.port);
      {
        std::lock_guard lock(doneMutex);
        done.emplace_back(job.id, std::move(answer));
      }
      // The answer must be in `done` before the wake-up, or the connection thread could look and
      // find nothing.
      Wake();
    }
  }

  // --- start and stop -------------------------------------------------------

  int Start(const std::string& host, int requested) {
    if (io.joinable()) throw BackendError("the backend is already running");
    if (requested < 0 || requested > 65535) throw BackendError("port " + std::to_string(requested) + " is out of range");
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(requested);
    const std::string where = host + ":" + service;
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found)
      throw BackendError("cannot listen on " + where + ": unknown address");
    int fd = -1;
    std::string why = "no address";
    // One host name can give several addresses, for example IPv6 and IPv4; the first that can be
    // bound and listened on is used, and `why` keeps the last bind or listen error for the
    // message.
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
      fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
      if (fd < 0) continue;
      const int yes = 1;
      ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
      if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        why = std::strerror(errno);
        ::close(fd);
        fd = -1;
      }
    }
    ::freeaddrinfo(found);
    if (fd < 0) throw BackendError("cannot listen on " + where + ": " + why);
    SetNonBlocking(fd);
    // Port 0 asks the system to choose one, so the real number is read back from the socket.
    sockaddr_storage bound{};
    socklen_t len = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
    int boundPort = 0;
    PeerAddress(bound, boundPort);

    if (::pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) {
      ::close(fd);
      throw BackendError(std::string("cannot serve: ") + std::strerror(errno));
    }
    // These are set before the threads start, because the threads read them without a lock.
    listener = fd;
    port = boundPort;
    stopping = false;
    for (int i = 0, n = WorkerCount(); i < n; ++i) workers.emplace_back([this] { RunWorker(); });
    io = std::thread([this] { RunConnections(); });
    return boundPort;
  }

  // Does nothing when the server is not running, so the destructor may call it after an explicit
  // Stop. Afterwards Start can be called again.
  void Stop() {
    if (!io.joinable()) return;
    stopping = true;
    Wake();
    // The connection thread ends first, so no new jobs are queued while the workers finish.
    io.join();
    jobsReady.notify_all();
    for (auto& w : workers) w.join();
    workers.clear();
    // Ids start again at 1 on the next Start, so a leftover answer could otherwise reach a new
    // connection with the same id. The descriptors are closed after the joins, as a worker may
    // write to the pipe until its last request is done.
    jobs.clear();
    done.clear();
    ::close(listener);
    ::close(wake[0]);
    ::close(wake[1]);
    listener = wake[0] = wake[1] = -1;
    port = 0;
  }
};

BackendServer::BackendServer(BackendOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

BackendServer::~BackendServer() { Stop(); }

int BackendServer::Start(const std::string& host, int port) { return impl_->Start(host, port); }

void BackendServer::Stop() { impl_->Stop(); }

int BackendServer::port() const { return impl_->port; }

// Relaxed order is enough for a counter that guards no other data. It is not reset by Stop or
// Start.
std::uint64_t BackendServer::connectionThreadWakeups() const { return impl_->wakeups.load(std::memory_order_relaxed); }

const char* BackendServer::databaseKind() const { return impl_->store->kind(); }

// Answers on the calling thread, with an empty peer address and port 0; no socket or Start is
// needed, as the routes exist from construction on.
std::string BackendServer::Answer(std::string_view received) { return impl_->Answer(received, "", 0); }

}  // namespace backend
