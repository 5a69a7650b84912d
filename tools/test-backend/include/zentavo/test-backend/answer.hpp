#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zentavo::testbackend {

// How the body of an answer is delimited on the wire.
enum class Framing {
  ContentLength,  // "Content-Length" with the body's size
  Chunked,        // chunked transfer coding, no "Content-Length"
  Truncated,      // "Content-Length" with the body's size, but only half the body is sent
                  // before the connection is closed
  Reset,          // nothing is sent: the connection is reset (TCP RST) instead of answered
  Endless,        // chunked transfer coding, the body sent again and again until the client
                  // closes the connection or the back end stops
  Raw,            // the body is the whole answer as it goes on the wire (status line, header
                  // lines, empty line, body), sent unchanged; the connection is then closed
};

// A scripted answer. Built with the helpers below and adjusted with the chained setters.
struct Answer {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  Framing framing = Framing::ContentLength;
  std::vector<std::pair<std::string, std::string>> headers;
  // Held this long before the answer is written (cut short when the back end stops).
  std::chrono::milliseconds delay{0};

  // Any status with a JSON (or any other) body, sent as it is.
  static Answer json(int status, std::string body);
  // An error body {"error_code": code, "description": description}.
  static Answer error(int status, std::string_view code, std::string_view description);
  // The refusal of an unknown API key: 403 with the "forbidden-user" error body.
  static Answer forbiddenUser();
  // 401 with an empty body and no "WWW-Authenticate" header.
  static Answer unauthorized();
  // 401 with an empty body and the given "WWW-Authenticate" value (e.g. "Bearer realm=\"x\"").
  static Answer unauthorized(std::string challenge);
  // A token endpoint answer granting `accessToken`.
  static Answer token(std::string_view accessToken);
  // No answer at all: the connection is reset.
  static Answer connectionReset();
  // An answer without end: status 200, `piece` repeated in chunks for as long as the client reads.
  static Answer endless(std::string piece);
  // `bytes` written to the connection exactly as given, whatever HTTP makes of them; a hostile
  // or broken server's answer (framing headers that contradict each other, values that a client
  // must refuse).
  static Answer raw(std::string bytes);

  Answer& chunked();
  Answer& truncated();
  Answer& withDelay(std::chrono::milliseconds d);
  Answer& withHeader(std::string name, std::string value);
  Answer& withContentType(std::string type);
};

}  // namespace zentavo::testbackend
