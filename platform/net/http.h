#pragma once
// HTTP GET on a worker thread per request, through libcurl. The frame loop polls a request's
// `done()`; nothing of the game waits on the network. A request that is dropped by its owner
// finishes into its own shared state, never into the owner; destroying the client (quitting)
// cancels every request at once instead of waiting out its timeout.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/world.h"

namespace recess::net {

/// Bounds of one request. Any of them failing is an error of the request.
struct HttpLimits {
  /// Until the connection stands: name look-up, TCP and, for https, the TLS handshake.
  std::chrono::milliseconds connectTimeout{5000};
  /// The whole request, connecting included.
  std::chrono::milliseconds totalTimeout{10000};
  size_t maxBodyBytes = 256 * 1024;
  int maxRedirects = 3;
};

/// One GET. Results are valid once `done()` reads true; until then only `done()` may be read.
class HttpRequest {
 public:
  bool done() const { return done_.load(std::memory_order_acquire); }
  /// The request did not complete, or the server answered with a status outside 200-299.
  bool failed() const { return !error_.empty(); }
  long status() const { return status_; }
  const std::string& body() const { return body_; }
  /// Why it failed ("" when it did not).
  const std::string& error() const { return error_; }
  const std::string& url() const { return url_; }

  /// A request that has already failed with `why`, without any traffic.
  static std::shared_ptr<const HttpRequest> Failed(std::string url, std::string why);

 private:
  friend class HttpClient;
  struct Transfer;

  std::string url_;
  HttpLimits limits_;
  std::string caBundle_;
  long status_ = 0;
  std::string body_;
  std::string error_;
  bool overCap_ = false;
  std::atomic<bool> done_{false};
  std::atomic<bool> cancel_{false};
  std::mutex wakeMutex_;   ///< guards `wake_`, the running transfer's handle for waking it
  void* wake_ = nullptr;   ///< CURLM* while the transfer runs
};

/// The per-world HTTP client (a subsystem: `world.Get<net::HttpClient>()`).
class HttpClient : public Subsystem {
 public:
  explicit HttpClient(World& world);
  ~HttpClient() override;

  /// Starts a GET of `url`. Only http and https are followed, also on redirects; a TLS
  /// server's certificate must chain to a trusted authority and name the host asked for.
  std::shared_ptr<const HttpRequest> Get(std::string url, HttpLimits limits);
  /// With this client's default limits.
  std::shared_ptr<const HttpRequest> Get(std::string url) { return Get(std::move(url), defaults); }

  /// The limits of requests that name none (tests shorten the timeouts).
  HttpLimits defaults;
  /// The certificate authorities trusted for https, as a PEM file; empty: the system's own.
  /// Requests started from now on use it.
  std::string caBundle;

  /// Cancels every request in flight and waits for the worker threads: each is woken from its
  /// wait at once, however long its timeouts.
  void CancelAll();

 private:
  static void Run(std::shared_ptr<HttpRequest> request);

  struct Worker {
    std::shared_ptr<HttpRequest> request;
    std::thread thread;
  };
  std::vector<Worker> workers_;
};

}  // namespace recess::net
