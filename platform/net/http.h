#pragma once
// HTTP GET on a worker thread per request, through libcurl. A request that is dropped by its
// owner finishes into its own shared state, never into the owner; destroying the client
// (quitting) cancels every request at once instead of waiting out its timeout.
//
// The game asks through `HttpClient::Ask` and sees the answer as input: it takes effect at a
// frame start, through the input module's queue (which also records it), when the client's
// `timing` says so. `Get` is the bare transfer underneath, done whenever the network is.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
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
  /// Why it failed in words that do not depend on the machine or the moment (no durations,
  /// ports or addresses): what a game's answer carries, so two runs log the same line.
  const std::string& reason() const { return reason_; }

  /// A request that has already failed with `why`, without any traffic.
  static std::shared_ptr<const HttpRequest> Failed(std::string url, std::string why);

  /// Waits until the transfer is done or `until` has passed; true when it is done.
  bool WaitUntilDone(std::chrono::steady_clock::time_point until) const;
  /// When the transfer started.
  std::chrono::steady_clock::time_point started() const { return started_; }

 private:
  friend class HttpClient;
  struct Transfer;

  std::string url_;
  HttpLimits limits_;
  std::string caBundle_;
  long status_ = 0;
  std::string body_;
  std::string error_;
  std::string reason_;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  bool overCap_ = false;
  std::atomic<bool> done_{false};
  mutable std::mutex doneMutex_;
  mutable std::condition_variable doneCv_;
  void MarkDone();
  std::atomic<bool> cancel_{false};
  std::mutex wakeMutex_;   ///< guards `wake_`, the running transfer's handle for waking it
  void* wake_ = nullptr;   ///< CURLM* while the transfer runs
};

/// What came back for a request of the game, as it takes effect.
struct HttpAnswer {
  std::string url;
  long status = 0;
  std::string body;   ///< empty when it failed
  std::string error;  ///< "" when it did not fail
  bool failed() const { return !error.empty(); }
};

/// A request of the game. Its answer is there from the frame start at which it took effect.
class HttpCall {
 public:
  bool answered() const { return answered_; }
  /// Valid once `answered()`.
  const HttpAnswer& answer() const { return answer_; }
  const std::string& url() const { return answer_.url; }
  /// The frame during which it was asked.
  uint64_t frame() const { return frame_; }

  /// A call that has failed with `why` before asking anything (no traffic, no input).
  static std::shared_ptr<const HttpCall> Failed(std::string url, std::string why);

 private:
  friend class HttpClient;
  HttpAnswer answer_;
  bool answered_ = false;
  bool handedOver_ = false;  ///< its answer is in the input queue
  bool unrecorded_ = false;  ///< replaying a recording that has no answer for it
  uint64_t frame_ = 0;
  uint64_t due_ = 0;  ///< with a fixed latency: the frame its answer takes effect in
  std::shared_ptr<const HttpRequest> transfer_;
};

/// When the answers of `HttpClient::Ask` take effect.
enum class AnswerTiming {
  /// At the first frame start after they arrive (the window: a person's game).
  AsTheyArrive,
  /// `latencyFrames` after the frame of the request; that frame start waits for an answer
  /// still on its way, within the request's timeouts (headless: the same game every run).
  AfterFrames,
  /// From the input script, a recording: nothing is sent.
  FromScript,
};

/// The per-world HTTP client (a subsystem: `world.Get<net::HttpClient>()`).
class HttpClient : public Subsystem {
 public:
  static constexpr int kDefaultLatencyFrames = 6;  ///< about 100 ms: a phone's usual round trip

  explicit HttpClient(World& world);
  ~HttpClient() override;

  /// The game's request: a GET of `url` whose answer comes back as input (see `timing`).
  std::shared_ptr<const HttpCall> Ask(std::string url);
  AnswerTiming timing = AnswerTiming::AfterFrames;
  int latencyFrames = kDefaultLatencyFrames;
  /// Replays a recording: answers come from the script only, and these are its addresses with
  /// the number of answers of each. A request beyond them fails (logged once an address).
  void AnswerFromScript(std::map<std::string, size_t, std::less<>> answers);

  /// The answers that take effect at the start of `frame`, in the order of their requests;
  /// waits for those due that are still on their way (bounded by their timeouts).
  std::vector<HttpAnswer> TakeDue(uint64_t frame);
  /// An answer taking effect (from the input queue). One that `TakeDue` handed over goes to
  /// the oldest request it was handed over for at that address; any other (a recording's) to
  /// the oldest request of that address still waiting for one.
  void Apply(const HttpAnswer& answer, bool handedOver);

  /// How answers reach the input queue: the input module stands beside this one, so the
  /// platform's registration hands over a function that makes sure it is there to ask
  /// `TakeDue` at every frame start. Without one, answers take effect between frames.
  using AnswerPath = void (*)(World& world);
  static void SetAnswerPath(AnswerPath path) { answerPath_ = path; }

  void FrameEnd() override;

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
  static void Wake(HttpRequest& r);
  HttpAnswer AnswerOf(HttpCall& call);

  World& world_;
  std::vector<std::shared_ptr<HttpCall>> calls_;  ///< unanswered, in the order asked
  std::map<std::string, size_t, std::less<>> scripted_;  ///< answers left in the recording, per address
  std::set<std::string, std::less<>> toldMissing_;
  bool selfDeliver_ = false;  ///< no input module: answers are applied between frames
  static inline AnswerPath answerPath_ = nullptr;

  struct Worker {
    std::shared_ptr<HttpRequest> request;
    std::thread thread;
  };
  std::vector<Worker> workers_;
};

}  // namespace recess::net
