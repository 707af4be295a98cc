// Certificates made at test time with OpenSSL: a test authority and server
// certificates it signs (good, expired, for another host), and a
// self-signed one, as PEM texts.
#pragma once

#include <string>

namespace velor::updtest {

struct Pem {
  std::string cert, key;
};

enum class CertKind {
  kGood,        // for 127.0.0.1 and localhost, signed by the authority
  kExpired,     // the same, ended yesterday
  kWrongHost,   // for other.example only
  kSelfSigned,  // for 127.0.0.1, signed by itself
};

class TestAuthority {
 public:
  TestAuthority();
  const Pem& authority() const { return ca_; }
  Pem Issue(CertKind kind) const;

 private:
  Pem ca_;
};

}  // namespace velor::updtest
