// Sending a game to a rankings server: one HTTP/1.1 POST over plain TCP, its
// answer read whole (with limits on time and size). Plain HTTP only: the
// program carries no TLS library on every platform it builds for, and what it
// sends (a recording) is no secret; the server proves it whatever the way.
#pragma once

#include <cstdint>
#include <string>

#include "result/result.h"

namespace rankings {

// An http:// URL taken apart.
struct URL {
  std::string host;
  int port = 80;
  std::string path = "/";  // with its query
};
// The URL, or Invalid with the reason when text is not an http:// URL this
// client can use.
result::Of<URL> ParseURL(const std::string& text);

// What the server answered.
struct Answer {
  int status = 0;    // the HTTP status
  std::string body;  // at most 64 KB of it
};

// Posts body as application/octet-stream to server (the server's http:// root)
// at /api/runs?name=NAME; waits at most timeoutSeconds in all. The error when
// no answer came: Invalid (the address), Refused (no network, no such server,
// a broken connection, an answer that cannot be read) or OutOfTime.
result::Of<Answer> SubmitRun(const std::string& server, const std::string& name, const std::string& body,
                             int timeoutSeconds = 60);

// The answer for the notice line: "RANKED #ID: 12340" or the error.
std::string NoticeOfAnswer(const result::Of<Answer>& a);

}  // namespace rankings
