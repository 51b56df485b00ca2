/*
 * Sends a run to a rankings server in one HTTP POST over a raw socket and words the outcome as a
 * short notice. SubmitRun checks the address through ParseURL, connects, writes the whole request
 * and reads until the server closes, blocking its caller meanwhile. It returns an Answer for
 * whatever status the server gave, and an error only when the address was bad or no readable
 * answer came. NoticeOfAnswer takes either result and picks the wording.
 */
#include "rankings/client.h"

#include <chrono>
#include <cstring>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <winsock2.h>
#include <ws2tcpip.h>
using sock = SOCKET;
// SOCKET is unsigned, so a failed socket is found by comparing with this value, not by testing for
// a negative one.
constexpr sock noSock = INVALID_SOCKET;
#else
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
using sock = int;
constexpr sock noSock = -1;
#endif

namespace rankings {

namespace {
// Why text is not an http:// URL this client can use; empty when it is one.
std::string parseURL(const std::string& text, URL& out) {
  const std::string scheme = "http://";
  if (text.compare(0, scheme.size(), scheme) != 0) return "the server's address must begin with http://";
  std::string rest = text.substr(scheme.size());
  const size_t slash = rest.find('/');
  std::string hostport = rest.substr(0, slash);
  out.path = slash == std::string::npos ? "/" : rest.substr(slash);
  // With "host:8080/x" the host is "host", the port 8080 and the path "/x"; without a colon,
  // substr takes the whole text as the host and port 80 stands.
  const size_t colon = hostport.rfind(':');
  out.host = hostport.substr(0, colon);
  out.port = 80;
  if (colon != std::string::npos) {
    const std::string p = hostport.substr(colon + 1);
    // At most five digits reach stoi, so it cannot overflow; 99999 gets through here and falls to
    // the range check below.
    if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos) return "bad port";
    out.port = std::stoi(p);
    if (out.port < 1 || out.port > 65535) return "bad port";
  }
  if (out.host.empty()) return "the server's address has no host";
  for (char c : out.host) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    if (!ok) return "the server's host name is not one this client takes";
  }
  // The path goes into the request line as it stands, where a space or line break would end it
  // early.
  for (char c : out.path) {
    if (c <= ' ' || c == 0x7f) return "the server's address holds a space or a control character";
  }
  return "";
}
}  // namespace

result::Of<URL> ParseURL(const std::string& text) {
  URL u;
  if (std::string why = parseURL(text, u); !why.empty()) return result::Fail(result::Kind::Invalid, why);
  return u;
}

namespace {

// Holds Winsock open for one SubmitRun: the destructor undoes a successful start on every way out.
// Elsewhere there is nothing to start and ok is simply true.
struct socketLib {
#ifdef _WIN32
  bool ok;
  socketLib() {
    WSADATA w;
    ok = WSAStartup(MAKEWORD(2, 2), &w) == 0;
  }
  ~socketLib() {
    if (ok) WSACleanup();
  }
#else
  bool ok = true;
#endif
};

void closeSock(sock s) {
#ifdef _WIN32
  closesocket(s);
#else
  close(s);
#endif
}

// Waits until s can be read (or written); false on the deadline.
bool ready(sock s, bool write, std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  // A negative timeout would make poll wait without end, so a passed deadline returns first. Less
  // than a millisecond left rounds down to 0 and counts as passed.
  if (left.count() <= 0) return false;
#ifdef _WIN32
  WSAPOLLFD p{s, short(write ? POLLWRNORM : POLLRDNORM), 0};
  return WSAPoll(&p, 1, int(left.count())) > 0;
#else
  pollfd p{s, short(write ? POLLOUT : POLLIN), 0};
  return poll(&p, 1, int(left.count())) > 0;
#endif
}

// Percent-encodes every byte but ASCII letters and digits, so a space becomes "%20". The bytes are
// read as unsigned to keep the table index from going negative.
std::string query(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out += char(c);
    else out += {'%', hex[c >> 4], hex[c & 15]};
  }
  return out;
}

}  // namespace

result::Of<Answer> SubmitRun(const std::string& server, const std::string& name, const std::string& body,
                             int timeoutSeconds) {
  using result::Kind;
  const auto unanswered = [](Kind k, std::string why) { return result::Fail(k, std::move(why)); };
  result::Of<URL> parsed = ParseURL(server);
  if (!parsed) return parsed.error();
  const URL& u = *parsed;
  Answer a;
  std::string path = u.path;
  // A base path is kept, with or without its last slash: "/x" and "/x/" both give
  // "/x/api/runs?name=...".
  if (path.empty() || path.back() != '/') path += '/';
  path += "api/runs?name=" + query(name);
  // One deadline is shared by all the sends and reads below, so an answer that trickles in does
  // not extend it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);

  socketLib lib;
  if (!lib.ok) return unanswered(Kind::Refused, "no network");
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(u.host.c_str(), std::to_string(u.port).c_str(), &hints, &found) != 0 || !found)
    return unanswered(Kind::Refused, "cannot find the server " + u.host);
  sock s = noSock;
  // Tries each address found, IPv6 or IPv4, until one connects. A failed socket is closed and s
  // reset to noSock, which is what lets the loop go on to the next.
  for (addrinfo* ai = found; ai && s == noSock; ai = ai->ai_next) {
    s = socket(ai->ai_family, ai->ai_socktype, ai->ai_protocol);
    if (s == noSock) continue;
    if (connect(s, ai->ai_addr, int(ai->ai_addrlen)) != 0) {
      closeSock(s);
      s = noSock;
    }
  }
  freeaddrinfo(found);
  if (s == noSock) return unanswered(Kind::Refused, "cannot reach the server");

  std::string req = "POST " + path + " HTTP/1.1\r\nHost: " + u.host + ":" + std::to_string(u.port) +
                    "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(body.size()) +
                    "\r\nConnection: close\r\nUser-Agent: kestrove\r\n\r\n" + body;
  // send may take only part of what it is given, so sent marks where the next call resumes. Each
  // call offers at most 65536 bytes, which keeps the length within an int.
  for (size_t sent = 0; sent < req.size();) {
    if (!ready(s, true, deadline)) return closeSock(s), unanswered(Kind::OutOfTime, "the server did not answer in time");
    const int n = int(send(s, req.data() + sent, int(std::min<size_t>(req.size() - sent, 1 << 16)), 0));
    if (n <= 0) return closeSock(s), unanswered(Kind::Refused, "the connection broke");
    sent += size_t(n);
  }
  std::string in;
  char buf[4096];
  for (;;) {
    if (!ready(s, false, deadline)) return closeSock(s), unanswered(Kind::OutOfTime, "the server did not answer in time");
    const int n = int(recv(s, buf, sizeof buf, 0));
    if (n < 0) return closeSock(s), unanswered(Kind::Refused, "the connection broke");
    // The request asked for "Connection: close", so the server's closing marks the end of the
    // answer; its Content-Length is not read.
    if (n == 0) break;
    in.append(buf, size_t(n));
    // Bounds the memory an answer can take: 64 KiB of body and 4 KiB for the headers. What was
    // read so far is still used.
    if (in.size() > (64u << 10) + 4096) break;
  }
  closeSock(s);
  // "HTTP/1.1 201 Created\r\n...\r\n\r\nbody"
  const size_t end = in.find("\r\n\r\n");
  if (in.compare(0, 5, "HTTP/") != 0 || end == std::string::npos || in.find(' ') == std::string::npos)
    return unanswered(Kind::Refused, "the server's answer cannot be read");
  const size_t sp = in.find(' ');
  // In "HTTP/1.1 201 Created" the first space is at 8, so atoi starts at 9 and stops after 201.
  a.status = std::atoi(in.c_str() + sp + 1);
  a.body = in.substr(end + 4, 64u << 10);
  return a;
}

namespace {

// A JSON member's value as text, for the few flat members the answer has
// (the program needs no JSON library of its own for that).
std::string member(const std::string& json, const std::string& key) {
  const std::string k = "\"" + key + "\":";
  size_t at = json.find(k);
  if (at == std::string::npos) return "";
  at += k.size();
  if (at < json.size() && json[at] == '"') {
    const size_t end = json.find('"', at + 1);
    return end == std::string::npos ? "" : json.substr(at + 1, end - at - 1);
  }
  const size_t end = json.find_first_of(",}", at);
  return json.substr(at, end - at);
}

std::string upper(std::string s) {
  // Only ASCII letters change, so the bytes of other UTF-8 characters pass through whole.
  for (char& c : s) c = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
  return s;
}

}  // namespace

std::string NoticeOfAnswer(const result::Of<Answer>& answer) {
  if (!answer) return "RANKINGS: " + upper(answer.error().Message());
  const Answer& a = *answer;
  // 201 reads as newly ranked and 200 as ranked before. Any other status is a refusal, worded by
  // the answer's "error" member or, without one, by the number, as in "RANKINGS REFUSED: STATUS
  // 500".
  if (a.status == 200 || a.status == 201)
    return (a.status == 201 ? "RANKED: " : "ALREADY RANKED: ") + member(a.body, "score") + " PROVEN";
  const std::string err = member(a.body, "error");
  return "RANKINGS REFUSED: " + upper(err.empty() ? "status " + std::to_string(a.status) : err);
}

}  // namespace rankings
