/*
 * Takes a free port in the constructor, then lets a background thread accept a connection, read
 * the request head, look its path up in a table and write the stored response. Tests fill the
 * table with Set() and read back what arrived from their own thread, so a mutex guards routes and
 * request lines, while the stop flag and hit counter are atomic. A path without an entry gets a
 * 404.
 */
#pragma once
// A small HTTP server on 127.0.0.1 at an ephemeral port, for tests of the HTTP client and the
// ad configuration reader. Each path answers with a fixed response; "/hang" accepts and never
// answers. One thread serves connections one after the other; the destructor stops it.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace recess::testing {

class LoopbackHttp {
 public:
  struct Response {
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    bool sendLength = true;  ///< false: no Content-Length, the body ends when the connection closes
    bool hang = false;       ///< accept, read the request, never answer
    int delayMs = 0;         ///< wait this long before answering

    static Response Status(int status, std::string body) {
      Response r;
      r.status = status;
      r.body = std::move(body);
      return r;
    }
    static Response Hang() {
      Response r;
      r.hang = true;
      return r;
    }
    static Response Unsized(std::string body) {
      Response r = Status(200, std::move(body));
      r.sendLength = false;
      return r;
    }
    static Response Slow(int delayMs, std::string body) {
      Response r = Status(200, std::move(body));
      r.delayMs = delayMs;
      return r;
    }
    static Response Redirect(std::string location) {
      // The empty body still goes out with Content-Length: 0, so a client knows the response is
      // complete without waiting for the close.
      Response r = Status(302, "");
      r.headers.emplace_back("Location", std::move(location));
      return r;
    }
  };

  LoopbackHttp() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port at bind; getsockname below reads back which one,
    // for Url() and Base().
    a.sin_port = 0;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 16);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Started last, once the socket listens and port_ is known.
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackHttp() {
    // Serve() checks the flag between connections and polls for at most 20 ms, so an idle thread
    // ends soon. Join before closing: the thread uses fd_ and appends to hung_ without the lock.
    stop_ = true;
    thread_.join();
    for (int c : hung_) ::close(c);
    ::close(fd_);
  }

  void Set(const std::string& path, Response r) {
    std::lock_guard g(m_);
    routes_[path] = std::move(r);
  }
  void Set(const std::string& path, int status, std::string body) { Set(path, Response::Status(status, std::move(body))); }

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int hits() const { return hits_; }
  std::vector<std::string> requests() const {
    std::lock_guard g(m_);
    return requests_;
  }

 private:
  void Serve() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      std::string req;
      char buf[4096];
      while (req.find("\r\n\r\n") == std::string::npos) {
        pollfd q{c, POLLIN, 0};
        if (::poll(&q, 1, 1000) <= 0) break;
        ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        req.append(buf, static_cast<size_t>(n));
      }
      ++hits_;
      std::string path;
      // For "GET /ads?x=1 HTTP/1.1" the spaces are at 3 and 12, so this takes 8 characters from 4:
      // "/ads?x=1". The query is thus part of the key given to Set().
      if (auto sp = req.find(' '); sp != std::string::npos) path = req.substr(sp + 1, req.find(' ', sp + 1) - sp - 1);
      Response r = Response::Status(404, "not found");
      {
        std::lock_guard g(m_);
        requests_.push_back(req.substr(0, req.find("\r\n")));
        // Copied, so the lock is not held during the delay and the send.
        if (auto it = routes_.find(path); it != routes_.end()) r = it->second;
      }
      if (r.hang) {
        // Kept open, because closing it would show the client an end of stream instead of silence.
        hung_.push_back(c);
        continue;
      }
      if (r.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(r.delayMs));
      std::string out = "HTTP/1.1 " + std::to_string(r.status) + " X\r\nConnection: close\r\n";
      for (auto& [k, v] : r.headers) out += k + ": " + v + "\r\n";
      if (r.sendLength) out += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
      out += "\r\n" + r.body;
      size_t sent = 0;
      while (sent < out.size()) {
        // MSG_NOSIGNAL turns a write to a departed client into an error return; SIGPIPE would end
        // the test program.
        ssize_t n = ::send(c, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
      }
      ::close(c);
    }
  }

  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> hits_{0};
  mutable std::mutex m_;
  std::map<std::string, Response> routes_;
  std::vector<std::string> requests_;
  std::vector<int> hung_;
  std::thread thread_;
};

}  // namespace recess::testing
