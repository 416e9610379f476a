#pragma once
// Certificates made in the test with OpenSSL (a certificate authority, and server certificates
// it signs or that sign themselves) and an HTTPS server on 127.0.0.1 at an ephemeral port that
// answers every GET with one fixed body. One thread serves connections one after the other;
// the destructor stops it. Nothing here is trusted by the system: a client trusts the test
// authority only when it is handed the authority's PEM file.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace recess::testing {

/// A key and its certificate.
class TestCert {
 public:
  /// A certificate authority that signs itself.
  static TestCert Authority(const std::string& name) { return Make(name, "", nullptr, true); }
  /// A server certificate for the subject alternative names `san` ("IP:127.0.0.1,DNS:x"),
  /// signed by `issuer`, or by itself when `issuer` is null.
  static TestCert Server(const std::string& name, const std::string& san, const TestCert* issuer) {
    return Make(name, san, issuer, false);
  }

  X509* cert() const { return cert_.get(); }
  EVP_PKEY* key() const { return key_.get(); }

  /// Writes the certificate as PEM (a CA bundle of one) and returns the path.
  std::filesystem::path WritePem(const std::filesystem::path& file) const {
    FILE* f = std::fopen(file.c_str(), "w");
    if (!f || PEM_write_X509(f, cert_.get()) != 1) throw std::runtime_error("cannot write " + file.string());
    std::fclose(f);
    return file;
  }

 private:
  struct FreeCert {
    void operator()(X509* x) const { X509_free(x); }
  };
  struct FreeKey {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
  };

  static void Extend(X509* x, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, x, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (!ext || X509_add_ext(x, ext, -1) != 1) throw std::runtime_error("cannot add extension " + value);
    X509_EXTENSION_free(ext);
  }

  static TestCert Make(const std::string& name, const std::string& san, const TestCert* issuer, bool authority) {
    static std::atomic<long> serial{1};
    TestCert c;
    c.key_.reset(EVP_EC_gen("P-256"));  // quick to make, also under an emulator
    c.cert_.reset(X509_new());
    if (!c.key_ || !c.cert_) throw std::runtime_error("cannot make a key");
    X509* x = c.cert_.get();
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), serial++);
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 24 * 3600);
    X509_set_pubkey(x, c.key_.get());
    X509_NAME_add_entry_by_txt(X509_get_subject_name(x), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(name.c_str()), -1, -1, 0);
    X509* signer = issuer ? issuer->cert() : x;
    X509_set_issuer_name(x, X509_get_subject_name(signer));
    Extend(x, signer, NID_subject_key_identifier, "hash");
    if (authority) {
      Extend(x, signer, NID_basic_constraints, "critical,CA:TRUE");
      Extend(x, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
      Extend(x, signer, NID_basic_constraints, "critical,CA:FALSE");
      Extend(x, signer, NID_key_usage, "critical,digitalSignature");
      Extend(x, signer, NID_ext_key_usage, "serverAuth");
      Extend(x, signer, NID_subject_alt_name, san);
    }
    if (issuer) Extend(x, signer, NID_authority_key_identifier, "keyid:always");
    if (X509_sign(x, issuer ? issuer->key() : c.key_.get(), EVP_sha256()) <= 0)
      throw std::runtime_error("cannot sign " + name);
    return c;
  }

  std::unique_ptr<X509, FreeCert> cert_;
  std::unique_ptr<EVP_PKEY, FreeKey> key_;
};

class LoopbackHttps {
 public:
  /// Serves with `cert`; every GET is answered 200 with `body`.
  LoopbackHttps(const TestCert& cert, std::string body) : body_(std::move(body)) {
    ctx_ = SSL_CTX_new(TLS_server_method());
    if (!ctx_ || SSL_CTX_use_certificate(ctx_, cert.cert()) != 1 || SSL_CTX_use_PrivateKey(ctx_, cert.key()) != 1)
      throw std::runtime_error("cannot set up the TLS server");
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 16);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackHttps() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
    SSL_CTX_free(ctx_);
  }
  LoopbackHttps(const LoopbackHttps&) = delete;
  LoopbackHttps& operator=(const LoopbackHttps&) = delete;

  std::string Url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }
  /// Handshakes begun / completed, and the request lines read over completed ones.
  int connections() const { return connections_; }
  int handshakes() const { return handshakes_; }
  std::vector<std::string> requests() const {
    std::lock_guard g(m_);
    return requests_;
  }

 private:
  void Serve() {
    // A client that refuses the server closes at once; OpenSSL's writes to it then would raise
    // SIGPIPE, which ends a process. Blocked on this thread, they fail with EPIPE instead.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      ++connections_;
      timeval tv{2, 0};  // a client that stops talking does not hold the server
      ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      ::setsockopt(c, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
      SSL* ssl = SSL_new(ctx_);
      SSL_set_fd(ssl, c);
      if (SSL_accept(ssl) == 1) {
        ++handshakes_;
        std::string req;
        char buf[4096];
        while (req.find("\r\n\r\n") == std::string::npos) {
          int n = SSL_read(ssl, buf, sizeof buf);
          if (n <= 0) break;
          req.append(buf, static_cast<size_t>(n));
        }
        if (!req.empty()) {
          std::lock_guard g(m_);
          requests_.push_back(req.substr(0, req.find("\r\n")));
        }
        std::string out = "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " + std::to_string(body_.size()) +
                          "\r\n\r\n" + body_;
        SSL_write(ssl, out.data(), static_cast<int>(out.size()));
        SSL_shutdown(ssl);
      }
      ERR_clear_error();  // a refused handshake leaves its reason on this thread's queue
      SSL_free(ssl);
      ::close(c);
    }
    OPENSSL_thread_stop();
  }

  std::string body_;
  SSL_CTX* ctx_ = nullptr;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0}, handshakes_{0};
  mutable std::mutex m_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace recess::testing
