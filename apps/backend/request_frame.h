#pragma once
// Where one HTTP/1.1 request ends in the bytes received so far, and whether it
// stays within the backend's limits and the message syntax, decided before any
// worker sees it.
//
// The server's connection thread reads every connection without blocking and
// asks this after each read. A request is Complete once its head (request line
// and headers, up to the blank line) and a body of its Content-Length are in;
// it is Refused, with the status to answer, as soon as it passes a limit or
// breaks the syntax, so a broken request is answered at once instead of
// waiting out the request time:
//   431  a head over maxHeadBytes or with more than maxHeaders header lines,
//   413  a body over maxBodyBytes,
//   400  a Content-Length that is not one plain number; a line end other than
//        CRLF (a bare LF or a bare CR); a NUL or other control character in the
//        head; a request line that is not "method SP target SP HTTP/d.d"; a
//        header line without a colon, with whitespace or other non-token
//        characters in its name, or folded onto the line before (obsolete line
//        folding); an HTTP/1.1 request without exactly one Host,
//   501  an unknown method, or a Transfer-Encoding (the game always sends a
//        length),
//   505  an HTTP major version other than 1.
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
  std::size_t length = 0;        // Complete: the bytes of the request, head and body
  std::string_view method;       // Complete: views into the bytes given
  std::string_view path;         // Complete: the request target without its query
  int status = 0;                // Refused: the status to answer with
  const char* reason = "";       // Refused: a short text for the answer and the log
  bool expectsContinue = false;  // Incomplete: the head is in, asks for 100 Continue, the body is not
};

RequestFrame FrameRequest(std::string_view received, const FrameLimits& limits);

}  // namespace backend
