/*
 * Runs the curl-based HttpClient against real sockets on the loopback address. LocalServer serves
 * a test's routes on its own thread and Seen carries what a handler received back to the test
 * under a mutex. On the client side Start queues a request and Poll moves it along and runs
 * callbacks, so Fetch starts one request and polls until its answer arrives. The tests cover form
 * escaping, what goes over the wire, how failures are reported, several requests at once,
 * cancelling, and the limits on time, speed and size.
 */
#include "engine/net/http.h"
#include "support/silent_listener.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using engine::HttpRequest;
using engine::HttpResponse;

// An httplib server on a free loopback port, serving on its own thread until
// the object goes away.
class LocalServer {
 public:
  // Routes are registered and the port is bound before the serving thread starts, so port() and
  // Url() can be used as soon as the constructor returns.
  explicit LocalServer(const std::function<void(httplib::Server&)>& routes) {
    routes(server_);
    port_ = server_.bind_to_any_port("127.0.0.1");
    // Without a port no thread is started, and Stop then returns at once because there is nothing
    // to join.
    if (port_ <= 0) return;
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() is ignored until the loop runs, so wait for it before anything can stop it.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!server_.is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  }
  ~LocalServer() { Stop(); }
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  // May be called more than once: after the join the thread is no longer joinable, so the
  // destructor's call does nothing when a test has already stopped the server.
  void Stop() {
    if (!thread_.joinable()) return;
    server_.stop();
    thread_.join();
  }
  int port() const { return port_; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = -1;
};

// What a handler saw, written on a server thread and read by the test.
struct Seen {
  std::mutex mutex;
  httplib::Request request;
  int hits = 0;

  void Record(const httplib::Request& r) {
    std::lock_guard lock(mutex);
    request = r;
    ++hits;
  }
  // Returns a copy made under the lock, so the test can inspect it while a later request
  // overwrites the original.
  httplib::Request Last() {
    std::lock_guard lock(mutex);
    return request;
  }
  int Hits() {
    std::lock_guard lock(mutex);
    return hits;
  }
};

// Polls the way the frame loop does until `done` holds; gives up after five seconds.
bool PollUntil(engine::HttpClient& client, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  // The condition is tested before the clock, so a result that arrives with the last Poll still
  // counts, and a condition that already holds costs no Poll.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    client.Poll();
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Runs one request to completion. The callback must not run inside Start and
// must run exactly once.
HttpResponse Fetch(engine::HttpClient& client, HttpRequest request) {
  std::optional<HttpResponse> got;
  int calls = 0;
  client.Start(std::move(request), [&](const HttpResponse& r) {
    got = r;
    ++calls;
  });
  EXPECT_FALSE(got) << "callback ran inside Start";
  EXPECT_TRUE(PollUntil(client, [&] { return got.has_value(); })) << "no answer";
  // One more Poll after the answer gives a wrongly repeated callback the chance to show up in
  // calls.
  client.Poll();
  // After a timeout no call is expected, so the missing answer is not reported here a second time.
  EXPECT_EQ(calls, got ? 1 : 0);
  EXPECT_EQ(client.InFlight(), 0u);
  return got.value_or(HttpResponse{});
}

TEST(FormEscape, KeepsUnreservedAndEscapesEveryOtherByte) {
  // A space becomes a plus sign, which is why a literal plus has to be escaped. The explicit
  // length 3 keeps the NUL and the b behind it, and each of the three Cyrillic letters is two
  // bytes, giving six escapes.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"AZaz09-_.~", "AZaz09-_.~"},
      {"a b", "a+b"},
      {"a+b", "a%2Bb"},
      {"k=v&x", "k%3Dv%26x"},
      {"100%", "100%25"},
      {"/?#:@", "%2F%3F%23%3A%40"},
      {"line\n\t", "line%0A%09"},
      {std::string("a\0b", 3), "a%00b"},
      {"\xff\xfe", "%FF%FE"},        // uppercase hex, bytes read unsigned
      {"Кот", "%D0%9A%D0%BE%D1%82"},  // UTF-8, byte by byte
  };
  for (const auto& [text, escaped] : cases) EXPECT_EQ(engine::FormEscape(text), escaped) << text;
}

TEST(Http, GetGivesStatusAndBodyAndSendsHeaders) {
  Seen seen;
  // Four letters, a newline, the NUL and four letters make 10; without the length the string would
  // end at the NUL.
  const std::string body("line\n\0tail", 10);  // an embedded NUL must survive
  LocalServer server([&](httplib::Server& s) {
    s.Get("/config", [&](const httplib::Request& req, httplib::Response& res) {
      seen.Record(req);
      res.set_content(body, "text/plain");
    });
  });
  auto client = engine::MakeCurlHttpClient();
  HttpRequest request = HttpRequest::Get(server.Url("/config"));
  request.headers = {{"deviceUniqueIdentifier", "dev-42"}, {"AuthorizationUser", "0f1e"}};

  const HttpResponse r = Fetch(*client, request);

  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, body);
  EXPECT_TRUE(r.ok()) << r.error;
  const httplib::Request got = seen.Last();
  EXPECT_EQ(got.method, "GET");
  EXPECT_EQ(got.get_header_value("deviceUniqueIdentifier"), "dev-42");
  EXPECT_EQ(got.get_header_value("AuthorizationUser"), "0f1e");
  // A GET carries no body, so there is no type to declare.
  EXPECT_FALSE(got.has_header("Content-Type"));
}

TEST(Http, PostFormSendsEscapedFieldsInOrder) {
  Seen seen;
  LocalServer server([&](httplib::Server& s) {
    s.Post("/firebase", [&](const httplib::Request& req, httplib::Response& res) {
      seen.Record(req);
      res.set_content("ok", "text/plain");
    });
  });
  auto client = engine::MakeCurlHttpClient();

  const HttpResponse r = Fetch(*client, HttpRequest::PostForm(server.Url("/firebase"),
                                                              {{"token", "a b&c=d"}, {"name", "Кот Барсик"}, {"a", ""}}));

  EXPECT_TRUE(r.ok()) << r.error;
  const httplib::Request got = seen.Last();
  EXPECT_EQ(got.get_header_value("Content-Type"), "application/x-www-form-urlencoded");
  // Escaping leaves the bare & and = to the separators: the & inside the token is sent as %26 and
  // its = as %3D. A field with an empty value still sends its name and the equals sign.
  EXPECT_EQ(got.body,
            "token=a+b%26c%3Dd"
            "&name=%D0%9A%D0%BE%D1%82+%D0%91%D0%B0%D1%80%D1%81%D0%B8%D0%BA"
            "&a=");
  // And a form parser reads back exactly what was sent.
  EXPECT_EQ(got.get_param_value("token"), "a b&c=d");
  EXPECT_EQ(got.get_param_value("name"), "Кот Барсик");
}

TEST(Http, PostRawSendsBodyAsIsWithContentTypeOnlyWhenSet) {
  Seen seen;
  LocalServer server([&](httplib::Server& s) {
    s.Post("/raw", [&](const httplib::Request& req, httplib::Response& res) {
      seen.Record(req);
      res.set_content("ok", "text/plain");
    });
  });
  auto client = engine::MakeCurlHttpClient();
  struct Case {
    std::string body, contentType;
  };
  const std::vector<Case> cases = {
      {R"({"score":3})", "application/json"},
      {"k=v & raw", ""},  // no content type: curl must not slip in a form type
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const HttpResponse r = Fetch(*client, HttpRequest::PostRaw(server.Url("/raw"), c.body, c.contentType));
    EXPECT_TRUE(r.ok()) << r.error;
    const httplib::Request got = seen.Last();
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.body, c.body);
    // Presence is checked apart from the value, since get_header_value gives an empty string for a
    // missing header just as for an empty one.
    EXPECT_EQ(got.has_header("Content-Type"), !c.contentType.empty());
    EXPECT_EQ(got.get_header_value("Content-Type"), c.contentType);
  }
}

TEST(Http, StatusFromFourHundredIsAnErrorWithBodyKeptAndRedirectsAreNotFollowed) {
  Seen target;
  LocalServer server([&](httplib::Server& s) {
    // The route answers with whatever status the path names, so one handler serves the whole
    // table.
    s.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.matches[1]);
      // Gives the redirect a real destination: a client that followed it would reach /target and
      // raise its hit count.
      if (res.status == 302) res.set_header("Location", "/target");
      res.set_content("answer " + std::string(req.matches[1]), "text/plain");
    });
    s.Get("/target", [&](const httplib::Request& req, httplib::Response&) { target.Record(req); });
  });
  auto client = engine::MakeCurlHttpClient();
  // 399 is the last status without an error and 400 the first with one; the error text repeats the
  // status line, and for 599 it ends after the number.
  const std::vector<std::pair<long, std::string>> cases = {
      {302, ""},
      {399, ""},
      {400, "HTTP/1.1 400 Bad Request"},
      {404, "HTTP/1.1 404 Not Found"},
      {500, "HTTP/1.1 500 Internal Server Error"},
      {599, "HTTP/1.1 599"},  // no reason phrase we know
  };
  for (const auto& [status, error] : cases) {
    SCOPED_TRACE(status);
    const HttpResponse r = Fetch(*client, HttpRequest::Get(server.Url("/status/" + std::to_string(status))));
    EXPECT_EQ(r.status, status);
    EXPECT_EQ(r.error, error);
    // The body is kept for errors too, so a caller can still read what the server said.
    EXPECT_EQ(r.body, "answer " + std::to_string(status));
  }
  EXPECT_EQ(target.Hits(), 0);
}

TEST(Http, RequestWithoutAnswerGivesNetworkErrorAndStatusZero) {
  // The block below borrows a free port and closes it again by destroying the server, which leaves
  // a port where a connection should be refused.
  int closedPort = 0;
  {
    LocalServer gone([](httplib::Server&) {});
    closedPort = gone.port();
  }
  // The request with the line break is aimed at a server that would answer, so zero hits at the
  // end shows that it was turned down before being sent.
  Seen seen;
  LocalServer live([&](httplib::Server& s) {
    s.Get("/", [&](const httplib::Request& req, httplib::Response&) { seen.Record(req); });
  });
  HttpRequest injected = HttpRequest::Get(live.Url("/"));
  injected.headers = {{"deviceUniqueIdentifier", "x\r\nX-Injected: 1"}};

  const std::vector<std::pair<std::string, HttpRequest>> cases = {
      {"connection refused", HttpRequest::Get("http://127.0.0.1:" + std::to_string(closedPort) + "/config")},
      {"malformed URL", HttpRequest::Get("http://")},
      {"not an HTTP scheme", HttpRequest::Get("file:///etc/hostname")},
      {"line break in a header", injected},
  };
  auto client = engine::MakeCurlHttpClient();
  for (const auto& [name, request] : cases) {
    SCOPED_TRACE(name);
    const HttpResponse r = Fetch(*client, request);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.error.empty());
    // Searching backwards from position 0 can match only at the very start, so this says the text
    // does not begin like a status line; a caller can tell a network failure from an HTTP error.
    EXPECT_EQ(r.error.rfind("HTTP/1.1", 0), std::string::npos) << r.error;
  }
  EXPECT_EQ(seen.Hits(), 0);
}

TEST(Http, RequestsInFlightTogetherEachCompleteOnceAndCallbacksMayStartMore) {
  LocalServer server([](httplib::Server& s) {
    s.Get(R"(/echo/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.matches[1], "text/plain");
    });
  });
  auto client = engine::MakeCurlHttpClient();
  std::vector<std::string> answers;
  // Held in a named std::function so that the callback inside can call it again through the
  // reference capture.
  std::function<void(int)> start = [&](int n) {
    // n is captured by value because the callback runs after start has returned.
    client->Start(HttpRequest::Get(server.Url("/echo/" + std::to_string(n))), [&, n](const HttpResponse& r) {
      EXPECT_TRUE(r.ok()) << r.error;
      answers.push_back(r.body);
      if (n < 2) start(n + 10);  // a follow-up started from inside Poll
    });
  };
  // Requests 0 and 1 lead to 10 and 11, which are not below 2 and start nothing more, so 4 + 2 = 6
  // answers are due.
  for (int n = 0; n < 4; ++n) start(n);
  // Nothing has been polled yet, so the four are still counted, whatever the server has done
  // meanwhile.
  EXPECT_EQ(client->InFlight(), 4u);

  // The count is read between Polls, after callbacks have had the chance to add their follow-ups.
  ASSERT_TRUE(PollUntil(*client, [&] { return client->InFlight() == 0; }));
  client->Poll();

  // The answers may finish in any order; as text, 10 and 11 sort before 2.
  std::sort(answers.begin(), answers.end());
  EXPECT_EQ(answers, (std::vector<std::string>{"0", "1", "10", "11", "2", "3"}));
}

// A handler that holds its answer until the test lets it go (or five seconds pass).
void HoldUntil(const std::atomic<bool>& release) {
  // The cap matters when an assertion leaves the test before release is set: LocalServer's
  // destructor joins the serving thread and would otherwise wait for this handler without end.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!release && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
}

TEST(Http, PollReturnsWhileTheAnswerIsPending) {
  // Declared before the server so that it outlives the handler that reads it.
  std::atomic<bool> release{false};
  LocalServer server([&](httplib::Server& s) {
    s.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
      HoldUntil(release);
      res.set_content("late", "text/plain");
    });
  });
  auto client = engine::MakeCurlHttpClient();
  std::optional<HttpResponse> got;
  client->Start(HttpRequest::Get(server.Url("/slow")), [&](const HttpResponse& r) { got = r; });

  // The server holds its answer throughout, so a Poll that waited for data would get stuck here
  // instead of leaving the request in flight.
  for (int frame = 0; frame < 50; ++frame) {
    client->Poll();
    ASSERT_EQ(client->InFlight(), 1u);
    ASSERT_FALSE(got);
  }
  release = true;
  ASSERT_TRUE(PollUntil(*client, [&] { return got.has_value(); }));
  EXPECT_EQ(got->body, "late");
}

TEST(Http, DestroyingTheClientCancelsTransfersWithoutCallbacks) {
  std::atomic<bool> release{false};
  LocalServer server([&](httplib::Server& s) {
    s.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
      HoldUntil(release);
      res.set_content("late", "text/plain");
    });
  });
  // Lives outside the block below, so a callback made while the client is being destroyed would
  // still be counted.
  int calls = 0;
  {
    auto client = engine::MakeCurlHttpClient();
    client->Start(HttpRequest::Get(server.Url("/slow")), [&](const HttpResponse&) { ++calls; });
    for (int frame = 0; frame < 10; ++frame) client->Poll();  // on the wire by now
    // One refused at Start, whose callback would come with the next Poll.
    HttpRequest refused = HttpRequest::Get(server.Url("/slow"));
    refused.headers = {{"Bad\nName", "1"}};
    client->Start(refused, [&](const HttpResponse&) { ++calls; });
    // The refused request counts as in flight too, until its callback has been delivered.
    EXPECT_EQ(client->InFlight(), 2u);
  }
  // The handler is let go after the client is gone, and Stop joins the server, so the late answer
  // has been dealt with before calls is read.
  release = true;
  server.Stop();
  EXPECT_EQ(calls, 0);
}

// Small limits, so that each one is met within a test.
engine::HttpLimits SmallLimits() {
  engine::HttpLimits limits;
  limits.totalSeconds = 0.5;
  limits.lowSpeedBytesPerSecond = 100;
  // Longer than totalSeconds, so with these values a stalled transfer meets the total time first;
  // a test of the speed limit has to raise that one.
  limits.lowSpeedSeconds = 1;
  limits.maxBodyBytes = 1000;
  return limits;
}

TEST(HttpLimits, AnAnswerOfTheLimitIsTakenOneByteMoreIsCutOff) {
  LocalServer server([&](httplib::Server& s) {
    for (std::size_t size : {1000u, 1001u}) {
      const std::string body(size, 'x');
      // Captures body by value because the handler runs long after this loop iteration has ended.
      s.Get("/sized/" + std::to_string(size), [body](const httplib::Request&, httplib::Response& res) {
        res.set_content(body, "text/plain");
      });
      // Without a length up front: the cut comes while the bytes arrive.
      s.Get("/chunked/" + std::to_string(size), [body](const httplib::Request&, httplib::Response& res) {
        // The provider takes its own copy of body, as it is called after the handler has returned.
        res.set_chunked_content_provider("text/plain", [body](std::size_t offset, httplib::DataSink& sink) {
          if (offset < body.size()) {
            // Pieces of at most 300 bytes: 1000 goes out as 300, 300, 300 and 100, and 1001 ends
            // with 101, so the limit is crossed in the last piece.
            sink.write(body.data() + offset, std::min<std::size_t>(300, body.size() - offset));
          } else {
            sink.done();
          }
          return true;
        });
      });
    }
  });
  auto client = engine::MakeCurlHttpClient(SmallLimits());
  for (const char* kind : {"/sized/", "/chunked/"}) {
    SCOPED_TRACE(kind);
    const HttpResponse atLimit = Fetch(*client, HttpRequest::Get(server.Url(std::string(kind) + "1000")));
    EXPECT_TRUE(atLimit.ok()) << atLimit.error;
    EXPECT_EQ(atLimit.body.size(), 1000u);
    const HttpResponse over = Fetch(*client, HttpRequest::Get(server.Url(std::string(kind) + "1001")));
    EXPECT_EQ(over.error, "The answer is larger than 1000 bytes");
    // The part received before the cut is dropped, so a caller cannot take it for a whole answer.
    EXPECT_EQ(over.body, "");
  }
}

TEST(HttpLimits, AServerThatNeverAnswersOrTricklesIsCutOff) {
  // Takes the connection (the kernel does) and never says a word.
  const kp_test::SilentListener silent(4);
  ASSERT_NE(silent.port(), 0);

  // Must outlive the server below, whose content provider reads it.
  std::atomic<bool> stop{false};
  LocalServer trickle([&](httplib::Server& s) {
    s.Get("/trickle", [&](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [&](std::size_t, httplib::DataSink& sink) {
        std::this_thread::sleep_for(100ms);
        // Returning false ends the transfer, either because the test is over or because the write
        // failed.
        return !stop && sink.write("x", 1);  // 10 bytes a second
      });
    });
  });

  // The trickle stays under the total time by itself: only its speed ends it.
  engine::HttpLimits limits = SmallLimits();
  auto client = engine::MakeCurlHttpClient(limits);
  const HttpResponse silence =
      Fetch(*client, HttpRequest::Get(silent.Url("/config")));
  // The silent listener sends no status line, so after the 0.5 s total limit the status is still
  // 0.
  EXPECT_EQ(silence.status, 0);
  EXPECT_NE(silence.error.find("Timeout was reached"), std::string::npos) << silence.error;

  // With 30 s in total, the speed rule strikes first: 10 bytes a second stays below the required
  // 100 for longer than 1 s.
  limits.totalSeconds = 30;
  auto patient = engine::MakeCurlHttpClient(limits);
  const HttpResponse slow = Fetch(*patient, HttpRequest::Get(trickle.Url("/trickle")));
  EXPECT_NE(slow.error.find("too slow"), std::string::npos) << slow.error;
  // Makes the provider give up, so that the server's destructor can join its thread.
  stop = true;
}

}  // namespace
