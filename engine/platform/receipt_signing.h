#pragma once
// Store receipt signatures as the phone store makes them: RSA PKCS#1 v1.5 with SHA-1 over the
// exact purchase-data text, base64. The public key travels as base64 DER (SubjectPublicKeyInfo),
// the form the store's console shows. For the desktop test store and for tests.
#include <string>
#include <string_view>

namespace pk::platform {

struct RsaKeyPair {
    std::string privateKeyPem;  // secret: never log it
    std::string publicKeyBase64;
};

RsaKeyPair GenerateRsaKeyPair(int bits = 2048);

// The public half of a private key in PEM, as base64 DER. Throws std::runtime_error when the
// key cannot be read.
std::string PublicKeyOf(const std::string& privateKeyPem);

// Throws std::runtime_error when the key cannot be read.
std::string SignReceipt(const std::string& privateKeyPem, std::string_view purchaseData);

}  // namespace pk::platform
