#pragma once
// Checks store receipt signatures: RSA PKCS#1 v1.5 with SHA-1 over the exact purchase-data
// text, with the store's public key.
#include <memory>
#include <string>
#include <string_view>

typedef struct evp_pkey_st EVP_PKEY;

namespace pk::backend {

class ReceiptVerifier {
  public:
    // publicKey: base64 DER (SubjectPublicKeyInfo, as the store's console shows it) or PEM.
    // Throws std::invalid_argument when it cannot be read.
    explicit ReceiptVerifier(const std::string& publicKey);
    ~ReceiptVerifier();
    // signatureBase64 as the store hands it over; false for anything that does not verify.
    bool Verify(std::string_view purchaseData, std::string_view signatureBase64) const;

  private:
    EVP_PKEY* key_ = nullptr;
};

}  // namespace pk::backend
