/*
 * Computes lowercase hex SHA-256 digests of a byte range or a file through OpenSSL's EVP
 * interface. Both entry points share StartDigest and FinishDigest.
 */
#include "services/Sha256.h"

#include <openssl/evp.h>

#include <fstream>
#include <memory>
#include <vector>

namespace vistrel {

namespace {
struct TDigestDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using TDigest = std::unique_ptr<EVP_MD_CTX, TDigestDeleter>;

TDigest StartDigest() {
    TDigest digest(EVP_MD_CTX_new());
    // A context that fails to initialise is released, so callers test only for null.
    if (digest && EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr) != 1) {
        digest.reset();
    }
    return digest;
}

// Two lowercase hex characters per digest byte, so 32 bytes give 64 characters; empty on failure.
std::string FinishDigest(EVP_MD_CTX* digest) {
    unsigned char value[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(digest, value, &length) != 1) {
        return {};
    }
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High nibble first, so the byte 0xA5 becomes "a5".
        hex += digits[value[i] >> 4];
        hex += digits[value[i] & 0x0F];
    }
    return hex;
}
} // namespace

std::string Sha256Hex(std::string_view bytes) {
    TDigest digest = StartDigest();
    // Failure is signalled by an empty string.
    if (!digest || EVP_DigestUpdate(digest.get(), bytes.data(), bytes.size()) != 1) {
        return {};
    }
    return FinishDigest(digest.get());
}

std::optional<std::string> Sha256FileHex(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    TDigest digest = StartDigest();
    if (!file || !digest) {
        return std::nullopt;
    }
    // The file is hashed in 64 KiB pieces, so memory use does not grow with file size.
    std::vector<char> buffer(1 << 16);
    while (file) {
        file.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // The last, short read sets eof and fail, but gcount still gives its bytes, which are
        // hashed before the loop ends.
        std::streamsize count = file.gcount();
        if (count > 0 && EVP_DigestUpdate(digest.get(), buffer.data(), static_cast<size_t>(count)) != 1) {
            return std::nullopt;
        }
    }
    // bad means a real read error; reaching the end of the file only sets eof and fail.
    if (file.bad()) {
        return std::nullopt;
    }
    std::string hex = FinishDigest(digest.get());
    // An empty result from FinishDigest means finalising failed.
    if (hex.empty()) {
        return std::nullopt;
    }
    return hex;
}

} // namespace vistrel
