/*
 * Loads one RSA public key with OpenSSL and checks signatures against it. A base64 key and each
 * signature go through DecodeBase64, which answers nullopt for malformed text. The constructor
 * either leaves a usable RSA key in key_ or throws, so Verify uses the key without testing it.
 */
#include "backend/service/receipt_verifier.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <optional>
#include <stdexcept>
#include <vector>

namespace pk::backend {
namespace {

std::optional<std::vector<unsigned char>> DecodeBase64(std::string_view text) {
    std::string clean;
    for (char c : text) {
        if (c != '\n' && c != '\r' && c != ' ') clean.push_back(c);
    }
    if (clean.empty() || clean.size() % 4 != 0) return std::nullopt;
    std::vector<unsigned char> out(clean.size() / 4 * 3);
    int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(clean.data()),
                            static_cast<int>(clean.size()));
    if (n < 0) return std::nullopt;
    // EVP_DecodeBlock counts padding as zero bytes: "TQ==" gives 3 bytes, and taking off the 2
    // padding signs leaves the 1 real byte.
    size_t padding = 0;
    if (clean.back() == '=') ++padding;
    if (clean.size() > 1 && clean[clean.size() - 2] == '=') ++padding;
    out.resize(static_cast<size_t>(n) - padding);
    return out;
}

}  // namespace

ReceiptVerifier::ReceiptVerifier(const std::string& publicKey) {
    if (publicKey.find("-----BEGIN") != std::string::npos) {
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(
            BIO_new_mem_buf(publicKey.data(), static_cast<int>(publicKey.size())), BIO_free);
        key_ = PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr);
    } else if (auto der = DecodeBase64(publicKey)) {
        // d2i_PUBKEY moves the pointer it is given, so it gets a copy.
        const unsigned char* cursor = der->data();
        key_ = d2i_PUBKEY(nullptr, &cursor, static_cast<long>(der->size()));
    }
    if (!key_ || EVP_PKEY_base_id(key_) != EVP_PKEY_RSA) {
        // The destructor does not run when a constructor throws, so a key of another type is freed
        // here. Freeing null does nothing.
        EVP_PKEY_free(key_);
        key_ = nullptr;
        throw std::invalid_argument(
            "the store public key is not an RSA public key in base64 DER or PEM form");
    }
}

ReceiptVerifier::~ReceiptVerifier() {
    EVP_PKEY_free(key_);
}

bool ReceiptVerifier::Verify(std::string_view purchaseData,
                             std::string_view signatureBase64) const {
    auto signature = DecodeBase64(signatureBase64);
    if (!signature) return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha1(), nullptr, key_) != 1) return false;
    // Only 1 means verified; 0 (no match) and negative values (errors) both give false. The bytes
    // must be the text as received, since JSON written out again could differ.
    return EVP_DigestVerify(ctx.get(), signature->data(), signature->size(),
                            reinterpret_cast<const unsigned char*>(purchaseData.data()),
                            purchaseData.size()) == 1;
}

}  // namespace pk::backend
