/*
 * Serves one fixed body over HTTPS from a loopback port on a background thread, using a key and
 * certificate written to a new temporary folder. The constructor's order matters: the folder comes
 * first, then the two files, the server that loads them, the route, the port and last the
 * listening thread. Destruction stops the server, joins the thread and only then deletes the
 * folder. The request counter is atomic because handlers raise it while the test reads it.
 */
#pragma once
// An HTTPS server on 127.0.0.1 whose certificate the test makes itself (OpenSSL, self-signed, valid
// for 127.0.0.1): no system trusts it, and a client given its certificate file as the one authority
// accepts it, which shows a refusal is about trust and not a broken server.
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

class SelfSignedServer {
 public:
  // Serves `body` at every path.
  explicit SelfSignedServer(std::string body) : body_(std::move(body)) {
    // mkdtemp overwrites the trailing X characters in place, so the pattern must be a writable
    // string and afterwards holds the real folder name.
    std::string pattern = (std::filesystem::temp_directory_path() / "quimbaro-tls-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    folder_ = pattern;
    MakeCertificate();
    server_ = std::make_unique<httplib::SSLServer>(CertificateFile().c_str(), (folder_ / "key.pem").c_str());
    if (!server_->is_valid()) throw std::runtime_error("the TLS server did not take its certificate");
    server_->Get(R"(/(.*))", [this](const httplib::Request&, httplib::Response& res) {
      ++requests_;
      res.set_content(body_, "video/mp4");
    });
    // The system picks a free port, and it is known before the thread starts, so Url() never
    // depends on the thread's progress.
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Waits for the accept loop because stop() acts on a running server; the wait ends after five
    // seconds at the latest.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server_->is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  }
  ~SelfSignedServer() {
    server_->stop();
    thread_.join();
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do.
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  std::string Url(const std::string& target) const { return "https://127.0.0.1:" + std::to_string(port_) + target; }
  std::string CertificateFile() const { return (folder_ / "cert.pem").string(); }
  // Requests whose handshake succeeded and reached the handler.
  int Requests() const { return requests_.load(); }

 private:
  void MakeCertificate() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    if (!key || !cert) throw std::runtime_error("OpenSSL could not make a key");
    // The version field counts from zero, so 2 means X.509 v3, the version that allows the
    // extensions added below.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    // Issuer and subject are the same name, as a self-signed certificate requires.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    // Clients match an IP address against the subject alternative name, and CA:TRUE lets the
    // certificate serve as its own authority.
    for (auto [nid, value] :
         {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
      X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
      X509_add_ext(cert, ext, -1);
      // X509_add_ext stores a copy, so the extension made here still has to be freed.
      X509_EXTENSION_free(ext);
    }
    // The signature covers the fields and extensions set above, so signing comes after them.
    if (X509_sign(cert, key, EVP_sha256()) == 0) throw std::runtime_error("OpenSSL could not sign");
    FILE* k = std::fopen((folder_ / "key.pem").c_str(), "w");
    FILE* c = std::fopen(CertificateFile().c_str(), "w");
    bool written =
        k && c && PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr) && PEM_write_X509(c, cert);
    // Closing flushes the files, which must be complete before the constructor lets the server
    // load them.
    if (k) std::fclose(k);
    if (c) std::fclose(c);
    X509_free(cert);
    EVP_PKEY_free(key);
    if (!written) throw std::runtime_error("cannot write the certificate");
  }

  std::string body_;
  std::filesystem::path folder_;
  std::unique_ptr<httplib::SSLServer> server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<int> requests_{0};
};
