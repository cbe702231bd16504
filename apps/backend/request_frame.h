#pragma once
// Where one HTTP/1.1 request ends in the bytes received so far, and whether it
// stays within the backend's limits, decided before any worker sees it.
//
// The server's connection thread reads every connection without blocking and
// asks this after each read. A request is Complete once its head (request line
// and headers, up to the blank line) and a body of its Content-Length are in;
// it is Refused, with the status to answer, as soon as it passes a limit: a
// head over maxHeadBytes or with more than maxHeaders header lines (431), a
// body over maxBodyBytes (413), a Content-Length that is not one plain number
// (400), a Transfer-Encoding (501: the game's clients always send a length).
// Bytes after the request are ignored: one request per connection. A client
// that sent "Expect: 100-continue" and waits before sending its body is told
// so (expectsContinue), and the connection thread sends the interim answer.
#include <cstddef>
#include <string_view>

namespace backend {

struct FrameLimits {
  std::size_t maxHeadBytes = 8 * 1024;  // request line and headers, with their line ends
  std::size_t maxHeaders = 64;
  std::size_t maxBodyBytes = 8 * 1024;
};

struct RequestFrame {
  enum class State { Incomplete, Complete, Refused };
  State state = State::Incomplete;
  std::size_t length = 0;  // Complete: the bytes of the request, head and body
  int status = 0;          // Refused: the status to answer with
  const char* reason = "";  // Refused: a short text for the answer and the log
  bool expectsContinue = false;  // Incomplete: the head is in, asks for 100 Continue, the body is not
};

RequestFrame FrameRequest(std::string_view received, const FrameLimits& limits);

}  // namespace backend
