/*
 * Makes test certificates with OpenSSL. Make creates a P-256 key and a version 3 certificate that
 * is self-signed or signed by an issuer, and Check turns any failed step into std::runtime_error.
 * TestAuthority makes its authority certificate with Make when it is constructed and writes it as
 * PEM into a temporary folder it owns. Issue then signs server certificates with the authority's
 * key, carrying the subject alternative names it is given.
 */
#include "support/tls.h"

#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <cstdio>
#include <stdexcept>

namespace testsupport {

namespace {

void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("cannot make a test certificate: ") + what);
}

void AddExtension(X509* cert, X509V3_CTX* ctx, int nid, const std::string& value) {
    // The value is parsed as configuration text such as "critical,CA:TRUE", and ctx supplies the
    // issuer and subject for values that need them.
    X509_EXTENSION* ext = X509V3_EXT_nconf_nid(nullptr, ctx, nid, value.c_str());
    Check(ext != nullptr, "extension");
    const bool added = X509_add_ext(cert, ext, -1) == 1;
    // X509_add_ext keeps its own copy, so this extension is freed whether or not adding worked.
    X509_EXTENSION_free(ext);
    Check(added, "extension");
}

// A fresh P-256 key and a certificate for it named `commonName`, valid from
// an hour ago for a day, with `extensions` (nid, value) set, signed by
// `issuer` (itself when null).
ServerIdentity Make(const char* commonName, const ServerIdentity* issuer,
                    std::initializer_list<std::pair<int, std::string>> extensions) {
    // Shared by all certificates so serials differ within the process; atomic, so concurrent calls
    // still take distinct numbers.
    static std::atomic<long> serial{1};
    ServerIdentity id;
    id.key.reset(EVP_EC_gen("P-256"));
    Check(id.key != nullptr, "key");
    id.certificate.reset(X509_new());
    X509* cert = id.certificate.get();
    Check(cert != nullptr, "certificate");
    // The version field counts from zero, so 2 is v3, the version that carries extensions.
    X509_set_version(cert, 2);  // v3
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial++);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, id.key.get());
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Marlune tests"), -1,
                               -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1,
                               0);
    // With no issuer the certificate is self-signed: the issuer name is its own subject, and the
    // context and signing key below follow the same choice.
    X509* issuerCert = issuer ? issuer->certificate.get() : cert;
    X509_set_issuer_name(cert, X509_get_subject_name(issuerCert));
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // With the issuer and subject certificates in ctx, "hash" and "keyid:always" can compute the
    // subject and authority key identifiers.
    X509V3_set_ctx(&ctx, issuerCert, cert, nullptr, nullptr, 0);
    for (const auto& [nid, value] : extensions) AddExtension(cert, &ctx, nid, value);
    EVP_PKEY* signer = issuer ? issuer->key.get() : id.key.get();
    Check(X509_sign(cert, signer, EVP_sha256()) > 0, "signature");
    return id;
}

}  // namespace

TestAuthority::TestAuthority() {
    self_ = Make("Marlune test authority", nullptr,
                 {{NID_basic_constraints, "critical,CA:TRUE"},
                  {NID_key_usage, "critical,keyCertSign,cRLSign"},
                  {NID_subject_key_identifier, "hash"}});
    Check(dir_.isValid(), "folder");
    bundlePath_ = dir_.filePath(QStringLiteral("authority.pem")).toStdString();
    FILE* f = std::fopen(bundlePath_.c_str(), "w");
    Check(f != nullptr, "bundle file");
    // The file is closed before the check, so a failed write does not leave it open.
    const bool written = PEM_write_X509(f, self_.certificate.get()) == 1;
    std::fclose(f);
    Check(written, "bundle file");
}

ServerIdentity TestAuthority::Issue(const std::string& altNames) const {
    // CA:FALSE, digitalSignature and serverAuth limit this certificate to a TLS server, and
    // keyid:always ties it to the authority's key identifier.
    return Make("Marlune test server", &self_,
                {{NID_basic_constraints, "critical,CA:FALSE"},
                 {NID_key_usage, "critical,digitalSignature"},
                 {NID_ext_key_usage, "serverAuth"},
                 {NID_subject_key_identifier, "hash"},
                 {NID_authority_key_identifier, "keyid:always"},
                 {NID_subject_alt_name, altNames}});
}

}  // namespace testsupport
