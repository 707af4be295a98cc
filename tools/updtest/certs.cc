/*
 * Makes throwaway P-256 keys and X.509 certificates for tests and hands them out as PEM text. The
 * constructor creates a self-signed authority and keeps only its PEM form; issuing parses that
 * again, makes a fresh key and signs a certificate whose dates, names or signer depend on the kind
 * asked for. OpenSSL objects live only within a call, mostly in unique_ptr wrappers.
 */
#include "certs.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace velor::updtest {
namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

Key NewKey() {
  EVP_PKEY* k = EVP_EC_gen("P-256");
  if (!k) throw std::runtime_error("EC key");
  return Key(k, EVP_PKEY_free);
}

std::string KeyPem(EVP_PKEY* k) {
  BIO* b = BIO_new(BIO_s_mem());
  PEM_write_bio_PrivateKey(b, k, nullptr, nullptr, 0, nullptr, nullptr);
  char* p;
  long n = BIO_get_mem_data(b, &p);
  // p points into the BIO's own buffer, so the text must be copied before BIO_free.
  std::string s(p, static_cast<std::size_t>(n));
  BIO_free(b);
  return s;
}

std::string CertPem(X509* c) {
  BIO* b = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(b, c);
  char* p;
  long n = BIO_get_mem_data(b, &p);
  std::string s(p, static_cast<std::size_t>(n));
  BIO_free(b);
  return s;
}

Key ReadKey(const std::string& pem) {
  // The BIO reads the string in place without copying it, so pem must outlive the BIO.
  BIO* b = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  EVP_PKEY* k = PEM_read_bio_PrivateKey(b, nullptr, nullptr, nullptr);
  BIO_free(b);
  return Key(k, EVP_PKEY_free);
}

Cert ReadCert(const std::string& pem) {
  BIO* b = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  X509* c = PEM_read_bio_X509(b, nullptr, nullptr, nullptr);
  BIO_free(b);
  return Cert(c, X509_free);
}

// Builds the extension from OpenSSL's configuration syntax, such as "critical,CA:TRUE".
// X509_add_ext stores a copy, so the local extension is freed here.
void AddExt(X509* c, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, c, nullptr, nullptr, 0);
  X509_EXTENSION* e = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!e) throw std::runtime_error("extension");
  X509_add_ext(c, e, -1);
  X509_EXTENSION_free(e);
}

// A certificate for `cn` with `san`, valid from `from` to `to` seconds
// around now, signed by `issuer_key` (itself when no issuer).
Cert Make(EVP_PKEY* key, const char* cn, const char* san, long from, long to, X509* issuer,
          EVP_PKEY* issuer_key, bool ca, long serial) {
  Cert c(X509_new(), X509_free);
  // The field counts from zero, so 2 means X.509 version 3, which extensions require.
  X509_set_version(c.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(c.get()), serial);
  X509_gmtime_adj(X509_getm_notBefore(c.get()), from);
  X509_gmtime_adj(X509_getm_notAfter(c.get()), to);
  X509_set_pubkey(c.get(), key);
  X509_NAME* name = X509_get_subject_name(c.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn), -1, -1, 0);
  // Without an issuer the certificate names itself, and the signature below then falls back to its
  // own key. An issuer and its key therefore have to be passed together.
  X509_set_issuer_name(c.get(), issuer ? X509_get_subject_name(issuer) : name);
  X509* signer = issuer ? issuer : c.get();
  // Only the branch for server certificates reads san, so the authority can pass null.
  if (ca) {
    AddExt(c.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    AddExt(c.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    AddExt(c.get(), signer, NID_basic_constraints, "CA:FALSE");
    AddExt(c.get(), signer, NID_subject_alt_name, san);
  }
  if (!X509_sign(c.get(), issuer_key ? issuer_key : key, EVP_sha256())) throw std::runtime_error("sign");
  return c;
}

}  // namespace

TestAuthority::TestAuthority() {
  Key k = NewKey();
  // Validity starts an hour back, which tolerates small clock differences, and ends a day ahead.
  Cert c = Make(k.get(), "Velor test authority", nullptr, -3600, 86400, nullptr, nullptr, true, 1);
  ca_ = {CertPem(c.get()), KeyPem(k.get())};
}

Pem TestAuthority::Issue(CertKind kind) const {
  Key k = NewKey();
  Key caKey = ReadKey(ca_.key);
  Cert caCert = ReadCert(ca_.cert);
  const char* here = "IP:127.0.0.1,DNS:localhost";
  Cert c(nullptr, X509_free);
  switch (kind) {
    case CertKind::kGood:
      c = Make(k.get(), "127.0.0.1", here, -3600, 86400, caCert.get(), caKey.get(), false, 2);
      break;
    case CertKind::kExpired:
      // The window runs from 48 to 24 hours ago, so only the dates differ from a good certificate,
      // apart from the serial number.
      c = Make(k.get(), "127.0.0.1", here, -2 * 86400, -86400, caCert.get(), caKey.get(), false, 3);
      break;
    case CertKind::kWrongHost:
      // Signature and dates are valid here, which leaves the host name as the reason to refuse it.
      c = Make(k.get(), "other.example", "DNS:other.example", -3600, 86400, caCert.get(), caKey.get(), false, 4);
      break;
    case CertKind::kSelfSigned:
      // Same names and dates as the good one, but no issuer, so the chain does not lead to the
      // authority.
      c = Make(k.get(), "127.0.0.1", here, -3600, 86400, nullptr, nullptr, false, 5);
      break;
  }
  return {CertPem(c.get()), KeyPem(k.get())};
}

}  // namespace velor::updtest
