/*
 * Makes RSA keys and signs purchase text with OpenSSL. Keys come in and go out as PEM text and are
 * parsed anew for each call; public keys and signatures leave as base64 through one helper. Smart
 * pointers own the OpenSSL objects, so the exceptions thrown on failure leak nothing.
 */
#include "engine/platform/receipt_signing.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace pk::platform {
namespace {

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

std::string Base64(const unsigned char* data, size_t size) {
    // Four characters for each started group of three bytes: a 256-byte signature gives 4 * 86 =
    // 344. EVP_EncodeBlock also writes a closing zero, which lands on the string's own terminator;
    // n does not count it.
    std::string out(4 * ((size + 2) / 3), '\0');
    int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(size));
    out.resize(n);
    return out;
}

KeyPtr ReadPrivateKey(const std::string& privateKeyPem) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(
        BIO_new_mem_buf(privateKeyPem.data(), static_cast<int>(privateKeyPem.size())), BIO_free);
    KeyPtr key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
    if (!key) throw std::runtime_error("cannot read the receipt signing key");
    return key;
}

std::string PublicDerBase64(EVP_PKEY* key) {
    // With a null output this only measures. The second call writes and moves the pointer it is
    // given past the end, hence the separate cursor.
    int derSize = i2d_PUBKEY(key, nullptr);
    if (derSize <= 0) throw std::runtime_error("cannot write the public key");
    std::vector<unsigned char> der(static_cast<size_t>(derSize));
    unsigned char* cursor = der.data();
    i2d_PUBKEY(key, &cursor);
    return Base64(der.data(), der.size());
}

}  // namespace

std::string PublicKeyOf(const std::string& privateKeyPem) {
    return PublicDerBase64(ReadPrivateKey(privateKeyPem).get());
}

RsaKeyPair GenerateRsaKeyPair(int bits) {
    KeyPtr key(EVP_RSA_gen(static_cast<unsigned>(bits)), EVP_PKEY_free);
    if (!key) throw std::runtime_error("RSA key generation failed");
    RsaKeyPair pair;
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    char* pem = nullptr;
    long pemSize = BIO_get_mem_data(bio.get(), &pem);
    // The bytes belong to the BIO, so they are copied out before it is freed on return.
    pair.privateKeyPem.assign(pem, static_cast<size_t>(pemSize));
    pair.publicKeyBase64 = PublicDerBase64(key.get());
    return pair;
}

std::string SignReceipt(const std::string& privateKeyPem, std::string_view purchaseData) {
    KeyPtr key = ReadPrivateKey(privateKeyPem);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    size_t size = 0;
    // RSA keys use PKCS#1 v1.5 padding unless told otherwise, so none is set. The first
    // EVP_DigestSign, without a buffer, only reports the largest possible signature size.
    if (EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha1(), nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &size,
                       reinterpret_cast<const unsigned char*>(purchaseData.data()),
                       purchaseData.size()) != 1) {
        throw std::runtime_error("receipt signing failed");
    }
    std::vector<unsigned char> signature(size);
    if (EVP_DigestSign(ctx.get(), signature.data(), &size,
                       reinterpret_cast<const unsigned char*>(purchaseData.data()),
                       purchaseData.size()) != 1) {
        throw std::runtime_error("receipt signing failed");
    }
    // The second call set size to the length really written, so that is used and not the buffer's
    // size.
    return Base64(signature.data(), size);
}

}  // namespace pk::platform
