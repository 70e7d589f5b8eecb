#pragma once
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace zuno::test {

// An HTTP (or HTTPS) server on 127.0.0.1 that the test starts and stops itself. Handlers that
// hold a request wait on Hold(), which Stop() releases, so no thread outlives the test.
class LoopbackServer {
 public:
  LoopbackServer() : server_(std::make_unique<httplib::Server>()) { Configure(); }
  LoopbackServer(const std::string& certFile, const std::string& keyFile)
      : server_(std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str())) {
    Configure();
  }
  ~LoopbackServer() { Stop(); }

  httplib::Server& http() { return *server_; }

  // Binds the given port (0: any free one), serves on a thread; returns the port or -1.
  int Start(int port = 0) {
    if (port == 0)
      port_ = server_->bind_to_any_port("127.0.0.1");
    else
      port_ = server_->bind_to_port("127.0.0.1", port) ? port : -1;
    if (port_ < 0) return -1;
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    for (int i = 0; i < 500 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return port_;
  }

  void Stop() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) {
      server_->stop();
      thread_.join();
    }
  }

  // Keeps a handler busy until Stop() or the limit.
  void Hold(std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, limit, [this] { return released_; });
  }

  std::string Url(const std::string& path = "/", const std::string& host = "127.0.0.1") const {
    return std::string(dynamic_cast<httplib::SSLServer*>(server_.get()) ? "https" : "http") + "://" + host + ":" +
           std::to_string(port_) + path;
  }
  int port() const { return port_; }

 private:
  // One request per connection: a kept-alive connection would hold Stop() for its idle time.
  void Configure() { server_->set_keep_alive_max_count(1); }

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = -1;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool released_ = false;
};

// A port on 127.0.0.1 where nothing listens (bound once, then closed), so connections are refused.
inline int UnusedLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  int port = -1;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  ::close(fd);
  return port;
}

// A self-signed certificate for one host name, written as PEM files into a folder.
struct TestCertificate {
  std::filesystem::path cert, key;

  TestCertificate(const std::filesystem::path& folder, const std::string& hostName) {
    cert = folder / (hostName + ".crt");
    key = folder / (hostName + ".key");
    EVP_PKEY* pkey = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    X509* x = X509_new();
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 3600L * 24);
    X509_set_pubkey(x, pkey);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(hostName.c_str()), -1,
                               -1, 0);
    X509_set_issuer_name(x, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
    for (const std::string& ext :
         {std::string("subjectAltName=DNS:") + hostName, std::string("basicConstraints=critical,CA:TRUE")}) {
      const auto eq = ext.find('=');
      X509_EXTENSION* e = X509V3_EXT_conf(nullptr, &ctx, ext.substr(0, eq).c_str(), ext.substr(eq + 1).c_str());
      X509_add_ext(x, e, -1);
      X509_EXTENSION_free(e);
    }
    X509_sign(x, pkey, EVP_sha256());
    if (FILE* f = std::fopen(cert.c_str(), "w")) {
      PEM_write_X509(f, x);
      std::fclose(f);
    }
    if (FILE* f = std::fopen(key.c_str(), "w")) {
      PEM_write_PrivateKey(f, pkey, nullptr, nullptr, 0, nullptr, nullptr);
      std::fclose(f);
    }
    X509_free(x);
    EVP_PKEY_free(pkey);
  }
};

}  // namespace zuno::test
