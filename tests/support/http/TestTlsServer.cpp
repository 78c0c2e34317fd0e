/*
 * Runs an HTTPS endpoint on loopback that handles one connection at a time, plus a client call
 * that can reach it. The constructor makes the key, the certificate and the TLS context, and only
 * then opens the listener, so a failed step leaves IsListening false. Each accepted socket goes to
 * Serve on the accept thread, which does the handshake, reads one request head and writes the
 * fixed reply. The two counters are atomic because a test reads them while Serve may be raising
 * them.
 */
#include "TestTlsServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// A silent peer holds the accept thread at most this long.
constexpr int kPeerTimeoutSeconds = 3;
// Content-Length has to match the body: "secret" is 6 bytes. Change both together, or a client
// waits for missing bytes or cuts the text short.
const char kReply[] = "HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\nsecret";

struct KeyFree
{
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree
{
    void operator()(X509* cert) const { X509_free(cert); }
};
struct SslFree
{
    void operator()(SSL* ssl) const { SSL_free(ssl); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;
using Ssl = std::unique_ptr<SSL, SslFree>;

// Builds the extension from its text form and appends it. The certificate is passed as both issuer
// and subject, since it signs itself. X509_add_ext stores a copy, so the extension is freed here
// whether or not adding worked.
bool AddExtension(X509* cert, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension)
        return false;
    bool ok = X509_add_ext(cert, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return ok;
}

// A certificate for 127.0.0.1, valid from now for a day, signed by its own key.
Cert SelfSigned(EVP_PKEY* key)
{
    Cert cert(X509_new());
    if (!cert)
        return nullptr;
    // The field counts from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    X509_set_issuer_name(cert.get(), name);
    X509_set_pubkey(cert.get(), key);
    // Signing comes last because the signature covers all the fields set above; a later change
    // would invalidate it. X509_sign returns the signature size, so 0 means failure.
    if (!AddExtension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1") ||
        X509_sign(cert.get(), key, EVP_sha256()) == 0)
        return nullptr;
    return cert;
}

void BoundWaits(int fd)
{
    timeval limit{kPeerTimeoutSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
}

} // namespace

void TestTlsServer::ContextFree::operator()(SSL_CTX* context) const
{
    SSL_CTX_free(context);
}

TestTlsServer::TestTlsServer()
{
    Key key(EVP_EC_gen("P-256"));
    if (!key)
        return;
    Cert cert = SelfSigned(key.get());
    m_context.reset(SSL_CTX_new(TLS_server_method()));
    // The context takes its own references to both objects, so the local key and certificate may
    // be freed on return.
    if (!cert || !m_context || SSL_CTX_use_certificate(m_context.get(), cert.get()) != 1 ||
        SSL_CTX_use_PrivateKey(m_context.get(), key.get()) != 1)
        return;
    if (!m_listener.Open())
        return;
    // Serve destroys its SSL object before it returns, and SSL_set_fd leaves the descriptor's
    // ownership with the caller, so the one close is here.
    if (!m_listener.StartAccepting([this](int fd) {
            Serve(fd);
            close(fd);
        }))
        m_listener.Stop();
}

TestTlsServer::~TestTlsServer()
{
    // Joins the accept thread while the counters and the context that Serve uses still exist.
    m_listener.Stop();
}

std::string TestTlsServer::Url(const std::string& path) const
{
    return "https://127.0.0.1:" + std::to_string(Port()) + path;
}

void TestTlsServer::Serve(int fd)
{
    BoundWaits(fd);
    Ssl ssl(SSL_new(m_context.get()));
    if (!ssl || SSL_set_fd(ssl.get(), fd) != 1 || SSL_accept(ssl.get()) != 1)
        return;
    ++m_handshakes;
    std::string head;
    char buffer[1024];
    // The size is tested before each read, so the head can end up at most 16383 + 1024 = 17407
    // bytes long.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 16384) {
        int got = SSL_read(ssl.get(), buffer, sizeof(buffer));
        if (got <= 0)
            return;
        head.append(buffer, size_t(got));
    }
    if (SSL_write(ssl.get(), kReply, int(sizeof(kReply) - 1)) > 0)
        ++m_served;
    SSL_shutdown(ssl.get());
}

std::string TestTlsServer::UnverifiedGet(uint16_t port, const std::string& path)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return "";
    BoundWaits(fd);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    std::string answer;
    std::unique_ptr<SSL_CTX, ContextFree> context(SSL_CTX_new(TLS_client_method()));
    if (context && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) {
        SSL_CTX_set_verify(context.get(), SSL_VERIFY_NONE, nullptr);
        Ssl ssl(SSL_new(context.get()));
        std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        if (ssl && SSL_set_fd(ssl.get(), fd) == 1 && SSL_connect(ssl.get()) == 1 &&
            SSL_write(ssl.get(), request.data(), int(request.size())) > 0) {
            char buffer[1024];
            int got = 0;
            // Ends when the server closes or a wait times out; what arrived until then is
            // returned.
            while ((got = SSL_read(ssl.get(), buffer, sizeof(buffer))) > 0)
                answer.append(buffer, size_t(got));
        }
    }
    close(fd);
    return answer;
}
