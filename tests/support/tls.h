#pragma once
// Certificates made for one test: a certificate authority of the test's
// own and server certificates it signs, so that https is tested with the
// client's verification on. The authority's certificate lies in a PEM file
// that a client can be told to trust; nothing else trusts it.

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <QTemporaryDir>
#include <memory>
#include <string>

namespace testsupport {

struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};
struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};

// A server's certificate and its private key.
struct ServerIdentity {
    std::unique_ptr<X509, X509Free> certificate;
    std::unique_ptr<EVP_PKEY, KeyFree> key;
};

class TestAuthority {
public:
    // Throws std::runtime_error when OpenSSL cannot make the authority.
    TestAuthority();
    // The authority's certificate, PEM: the bundle a client trusts.
    const std::string& BundlePath() const { return bundlePath_; }
    // A server certificate signed by this authority, valid for the given
    // subject alternative names ("IP:127.0.0.1", "DNS:other.test").
    ServerIdentity Issue(const std::string& altNames) const;

private:
    ServerIdentity self_;
    QTemporaryDir dir_;
    std::string bundlePath_;
};

}  // namespace testsupport
