#pragma once
// libcurl, loaded when the first transfer starts rather than with the program: its library
// and the three dozen it needs (TLS, Kerberos, LDAP, ...) cost a run that never goes online
// several milliseconds of start-up. Types and constants come from curl's own header.

#include <curl/curl.h>

#include <string>

namespace recess::net {

/// The curl calls this program makes, bound from the loaded library.
struct CurlApi {
  CURL* (*easy_init)();
  void (*easy_cleanup)(CURL*);
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  const char* (*easy_strerror)(CURLcode);
  CURLM* (*multi_init)();
  CURLMcode (*multi_cleanup)(CURLM*);
  CURLMcode (*multi_add_handle)(CURLM*, CURL*);
  CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
  CURLMcode (*multi_perform)(CURLM*, int*);
  CURLMcode (*multi_poll)(CURLM*, struct curl_waitfd*, unsigned int, int, int*);
  CURLMsg* (*multi_info_read)(CURLM*, int*);
  CURLMcode (*multi_wakeup)(CURLM*);
};

/// Loads libcurl and initialises it, once per process and from any thread. Null when the
/// library cannot be loaded or lacks a call; `why` then says what went wrong.
const CurlApi* LoadCurl(std::string* why = nullptr);

}  // namespace recess::net
