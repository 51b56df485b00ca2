// Sending a game to a rankings server: one HTTP/1.1 POST over plain TCP, its
// answer read whole (with limits on time and size). Plain HTTP only: the
// program carries no TLS library on every platform it builds for, and what it
// sends (a recording) is no secret; the server proves it whatever the way.
#pragma once

#include <cstdint>
#include <string>

namespace rankings {

// An http:// URL taken apart.
struct URL {
  std::string host;
  int port = 80;
  std::string path = "/";  // with its query
};
// The reason when text is not an http:// URL this client can use.
std::string ParseURL(const std::string& text, URL& out);

struct Answer {
  int status = 0;    // 0: no answer (err says why)
  std::string body;  // at most 64 KB of it
  std::string err;
};

// Posts body as application/octet-stream to server (the server's http:// root)
// at /api/runs?name=NAME; waits at most timeoutSeconds in all.
Answer SubmitRun(const std::string& server, const std::string& name, const std::string& body, int timeoutSeconds = 60);

// The answer for the notice line: "RANKED #ID: 12340" or the error.
std::string NoticeOfAnswer(const Answer& a);

}  // namespace rankings
