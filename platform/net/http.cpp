#include "platform/net/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace recess::net {
namespace {

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct WriteState {
  std::string* body;
  size_t cap;
  bool* overCap;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* w = static_cast<WriteState*>(user);
  const size_t n = size * count;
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
  r->error_ = std::move(why);
  r->done_.store(true, std::memory_order_release);
  return r;
}

HttpClient::HttpClient(World&) { GlobalInit(); }

HttpClient::~HttpClient() { CancelAll(); }

void HttpClient::CancelAll() {
  for (auto& w : workers_) {
    w.request->cancel_.store(true, std::memory_order_release);
    std::lock_guard lock(w.request->wakeMutex_);
    if (w.request->wake_) curl_multi_wakeup(static_cast<CURLM*>(w.request->wake_));
  }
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
  CURL* easy = curl_easy_init();
  CURLM* multi = curl_multi_init();
  if (!easy || !multi) {
    r->error_ = "cannot start an HTTP transfer";
    if (easy) curl_easy_cleanup(easy);
    if (multi) curl_multi_cleanup(multi);
    r->done_.store(true, std::memory_order_release);
    return;
  }
  char curlError[CURL_ERROR_SIZE] = {};
  WriteState write{&r->body_, r->limits_.maxBodyBytes, &r->overCap_};
  curl_easy_setopt(easy, CURLOPT_URL, r->url_.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(r->limits_.maxRedirects));
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(r->limits_.connectTimeout.count()));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(r->limits_.totalTimeout.count()));
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r->limits_.maxBodyBytes));
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!r->caBundle_.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, r->caBundle_.c_str());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &write);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, curlError);
  curl_multi_add_handle(multi, easy);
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
    if (curl_multi_perform(multi, &running) != CURLM_OK) break;
    if (!running) break;
    curl_multi_poll(multi, nullptr, 0, static_cast<int>(wait), nullptr);  // woken at once by CancelAll
  }
  int left = 0;
  while (CURLMsg* m = curl_multi_info_read(multi, &left))
    if (m->msg == CURLMSG_DONE) result = m->data.result;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r->status_);

  {
    std::lock_guard lock(r->wakeMutex_);
    r->wake_ = nullptr;
  }
  curl_multi_remove_handle(multi, easy);
  curl_easy_cleanup(easy);
  curl_multi_cleanup(multi);

  if (cancelled) {
    r->error_ = "cancelled";
  } else if (r->overCap_ || result == CURLE_FILESIZE_EXCEEDED) {
    r->error_ = "body over " + std::to_string(r->limits_.maxBodyBytes) + " bytes";
  } else if (result != CURLE_OK) {
    r->error_ = curlError[0] ? std::string(curlError) : std::string(curl_easy_strerror(result));
  } else if (r->status_ < 200 || r->status_ > 299) {
    r->error_ = "HTTP status " + std::to_string(r->status_);
  }
  if (!r->error_.empty()) r->body_.clear();
  r->done_.store(true, std::memory_order_release);
}

}  // namespace recess::net
