#include "platform/net/http.h"

#include "platform/net/curl_lib.h"

#include <algorithm>
#include <mutex>

namespace recess::net {
namespace {

struct WriteState {
  std::string* body;
  size_t cap;
  bool* overCap;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* w = static_cast<WriteState*>(user);
  const size_t n = size * count;
  // The total is checked before appending: with a cap of 100 and 90 bytes held, a chunk of 11 is
  // refused whole. The flag lets `Run` tell this from other write errors.
  if (w->body->size() + n > w->cap) {
    *w->overCap = true;
    return 0;  // makes curl stop with a write error
  }
  w->body->append(data, n);
  return n;
}

}  // namespace

std::shared_ptr<const HttpRequest> HttpRequest::Failed(std::string url, std::string why) {
  auto r = std::make_shared<HttpRequest>();
  r->url_ = std::move(url);
  r->error_ = why;
  r->reason_ = std::move(why);
  r->MarkDone();
  return r;
}

void HttpRequest::MarkDone() {
  {
    std::lock_guard lock(doneMutex_);
    done_.store(true, std::memory_order_release);
  }
  doneCv_.notify_all();
}

bool HttpRequest::WaitUntilDone(std::chrono::steady_clock::time_point until) const {
  std::unique_lock lock(doneMutex_);
  return doneCv_.wait_until(lock, until, [this] { return done(); });
}

std::shared_ptr<const HttpCall> HttpCall::Failed(std::string url, std::string why) {
  auto c = std::make_shared<HttpCall>();
  c->answer_.url = std::move(url);
  c->answer_.error = std::move(why);
  c->answered_ = true;
  return c;
}

HttpClient::HttpClient(World& world) : world_(world) {}

HttpClient::~HttpClient() { CancelAll(); }

void HttpClient::Wake(HttpRequest& r) {
  r.cancel_.store(true, std::memory_order_release);
  std::lock_guard lock(r.wakeMutex_);
  // Set only while a transfer runs, so libcurl is loaded by then.
  if (r.wake_) LoadCurl()->multi_wakeup(static_cast<CURLM*>(r.wake_));
}

void HttpClient::CancelAll() {
  for (auto& w : workers_) Wake(*w.request);
  for (auto& w : workers_)
    if (w.thread.joinable()) w.thread.join();
  workers_.clear();
}

std::shared_ptr<const HttpRequest> HttpClient::Get(std::string url, HttpLimits limits) {
  // Reap the workers of finished requests so a long run keeps no idle threads.
  std::erase_if(workers_, [](Worker& w) {
    if (!w.request->done()) return false;
    w.thread.join();
    return true;
  });
  auto r = std::make_shared<HttpRequest>();
  r->url_ = std::move(url);
  r->limits_ = limits;
  r->caBundle_ = caBundle;
  workers_.push_back({r, std::thread(&HttpClient::Run, r)});
  return r;
}

void HttpClient::Run(std::shared_ptr<HttpRequest> r) {
  // Loaded on the first transfer's own thread, so no frame waits for it.
  std::string why;
  const CurlApi* curl = LoadCurl(&why);
  if (!curl) {
    r->reason_ = "cannot start an HTTP transfer";
    r->error_ = r->reason_ + ": " + why;
    r->MarkDone();
    return;
  }
  CURL* easy = curl->easy_init();
  CURLM* multi = curl->multi_init();
  if (!easy || !multi) {
    r->error_ = r->reason_ = "cannot start an HTTP transfer";
    if (easy) curl->easy_cleanup(easy);
    if (multi) curl->multi_cleanup(multi);
    r->MarkDone();
    return;
  }
  char curlError[CURL_ERROR_SIZE] = {};
  WriteState write{&r->body_, r->limits_.maxBodyBytes, &r->overCap_};
  curl->easy_setopt(easy, CURLOPT_URL, r->url_.c_str());
  curl->easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  curl->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl->easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl->easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(r->limits_.maxRedirects));
  curl->easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(r->limits_.connectTimeout.count()));
  curl->easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(r->limits_.totalTimeout.count()));
  curl->easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r->limits_.maxBodyBytes));
  curl->easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl->easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!r->caBundle_.empty()) curl->easy_setopt(easy, CURLOPT_CAINFO, r->caBundle_.c_str());
  curl->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl->easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
  curl->easy_setopt(easy, CURLOPT_WRITEDATA, &write);
  curl->easy_setopt(easy, CURLOPT_ERRORBUFFER, curlError);
  curl->multi_add_handle(multi, easy);
  {
    std::lock_guard lock(r->wakeMutex_);
    r->wake_ = multi;
  }

  // The wait between steps: curl shortens it to its own next deadline (the timeouts), and a
  // cancel wakes it, so nothing here needs to wake up to look.
  const long wait = std::min<long long>(r->limits_.totalTimeout.count() + 1000, 24LL * 3600 * 1000);
  int running = 1;
  CURLcode result = CURLE_OK;
  bool cancelled = false;
  while (running) {
    if (r->cancel_.load(std::memory_order_acquire)) {
      cancelled = true;
      break;
    }
    if (curl->multi_perform(multi, &running) != CURLM_OK) break;
    if (!running) break;
    curl->multi_poll(multi, nullptr, 0, static_cast<int>(wait), nullptr);  // woken at once by CancelAll
  }
  int left = 0;
  while (CURLMsg* m = curl->multi_info_read(multi, &left))
    if (m->msg == CURLMSG_DONE) result = m->data.result;
  curl->easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r->status_);

  {
    std::lock_guard lock(r->wakeMutex_);
    r->wake_ = nullptr;
  }
  curl->multi_remove_handle(multi, easy);
  curl->easy_cleanup(easy);
  curl->multi_cleanup(multi);

  if (cancelled) {
    r->error_ = r->reason_ = "cancelled";
  } else if (r->overCap_ || result == CURLE_FILESIZE_EXCEEDED) {
    r->error_ = r->reason_ = "body over " + std::to_string(r->limits_.maxBodyBytes) + " bytes";
  } else if (result != CURLE_OK) {
    // curl's own words name durations and ports; its code's text is the same every run.
    r->reason_ = curl->easy_strerror(result);
    r->error_ = curlError[0] ? std::string(curlError) : r->reason_;
  } else if (r->status_ < 200 || r->status_ > 299) {
    r->error_ = r->reason_ = "HTTP status " + std::to_string(r->status_);
  }
  if (!r->error_.empty()) r->body_.clear();
  r->MarkDone();
}

// --- the game's requests ---------------------------------------------------------------------

std::shared_ptr<const HttpCall> HttpClient::Ask(std::string url) {
  auto call = std::make_shared<HttpCall>();
  call->answer_.url = url;
  call->frame_ = world_.time().frameCount();
  call->due_ = call->frame_ + static_cast<uint64_t>(std::max(1, latencyFrames));
  if (timing == AnswerTiming::FromScript) {
    auto left = scripted_.find(url);
    if (left != scripted_.end() && left->second > 0) {
      --left->second;
    } else {
      call->unrecorded_ = true;
      if (toldMissing_.insert(url).second)
        world_.log().Write("net: the recording has no answer for " + url + "; the request fails");
    }
  } else {
    call->transfer_ = Get(std::move(url));
  }
  if (answerPath_) answerPath_(world_);
  else selfDeliver_ = true;
  calls_.push_back(call);
  return call;
}

void HttpClient::AnswerFromScript(std::map<std::string, size_t, std::less<>> answers) {
  timing = AnswerTiming::FromScript;
  scripted_ = std::move(answers);
}

HttpAnswer HttpClient::AnswerOf(HttpCall& call) {
  HttpAnswer a;
  a.url = call.answer_.url;
  if (call.unrecorded_ || !call.transfer_) {
    a.error = "not in the recording";
    return a;
  }
  // The transfer ends by its own timeouts; the margin only covers a worker that is slow to
  // be scheduled. Past it the transfer is cancelled, which wakes it at once.
  const HttpRequest& t = *call.transfer_;
  const auto deadline = t.started() + t.limits_.totalTimeout + std::chrono::seconds(2);
  if (!t.WaitUntilDone(deadline)) {
    Wake(const_cast<HttpRequest&>(t));
    t.WaitUntilDone(std::chrono::steady_clock::now() + std::chrono::seconds(5));
  }
  if (!t.done()) {
    a.error = "Timeout was reached";
    return a;
  }
  a.status = t.status();
  if (t.failed()) a.error = t.reason().empty() ? t.error() : t.reason();
  else a.body = t.body();
  return a;
}

std::vector<HttpAnswer> HttpClient::TakeDue(uint64_t frame) {
  std::vector<HttpAnswer> due;
  for (auto& c : calls_) {
    if (c->handedOver_ || c->answered_) continue;
    bool ready;
    if (c->unrecorded_) ready = c->due_ <= frame;
    else if (!c->transfer_) ready = false;  // the script answers it
    else if (timing == AnswerTiming::AsTheyArrive) ready = c->transfer_->done();
    else ready = c->due_ <= frame;
    if (!ready) continue;
    due.push_back(AnswerOf(*c));
    c->handedOver_ = true;
  }
  return due;
}

void HttpClient::Apply(const HttpAnswer& answer, bool handedOver) {
  // An answer this client handed over belongs to the oldest request it handed over for that
  // address; any other (a recording's line) to the oldest still waiting for its line.
  for (auto it = calls_.begin(); it != calls_.end(); ++it) {
    HttpCall& c = **it;
    if (c.answered_ || c.answer_.url != answer.url) continue;
    if (handedOver ? !c.handedOver_ : c.handedOver_ || c.unrecorded_) continue;
    c.answer_ = answer;
    c.answered_ = true;
    calls_.erase(it);
    return;
  }
  world_.log().Write("net: frame " + std::to_string(world_.time().frameCount()) + ": an answer for " + answer.url +
                     " that no request waits for; dropped");
  // A recording's answer spent here is not there for a later request.
  if (auto left = scripted_.find(answer.url); !handedOver && left != scripted_.end() && left->second > 0) --left->second;
}

void HttpClient::FrameEnd() {
  if (!selfDeliver_) return;
  for (const HttpAnswer& a : TakeDue(world_.time().frameCount() + 1)) Apply(a, true);
}

}  // namespace recess::net
