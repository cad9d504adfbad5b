/*
 * Runs DES over whole byte vectors through the Windows cryptography interface. Each call fetches
 * the cached provider context, imports the caller's key for that call alone, and works in a
 * private copy that is moved to the output only after success, so a failed call leaves the output
 * as it was. The status tells a missing provider, a refused key and refused data apart, tested in
 * that order.
 */
#include "platform/win32/CryptoApiDesCipher.h"

#include <windows.h>
#include <wincrypt.h>

#include <cstring>

namespace aurivo {

namespace {

// An imported DES key, destroyed on scope exit.
class CryptKey {
 public:
  CryptKey(HCRYPTPROV provider, const DesKey& key) {
    // PLAINTEXTKEYBLOB: header, key size, key bytes (20 bytes in all).
    BYTE blob[sizeof(BLOBHEADER) + sizeof(DWORD) + 8] = {};
    BLOBHEADER header{};
    header.bType = PLAINTEXTKEYBLOB;
    header.bVersion = CUR_BLOB_VERSION;
    header.reserved = 0;
    header.aiKeyAlg = CALG_DES;
    const DWORD keySize = 8;
    std::memcpy(blob, &header, sizeof(header));
    std::memcpy(blob + sizeof(header), &keySize, sizeof(keySize));
    // The 12 bytes of header and size before it leave room for exactly 8 key bytes.
    std::memcpy(blob + sizeof(header) + sizeof(keySize), key.data(), key.size());
    if (!CryptImportKey(provider, blob, sizeof(blob), 0, 0, &handle_)) handle_ = 0;
  }
  ~CryptKey() {
    if (handle_ != 0) CryptDestroyKey(handle_);
  }
  // A copy would destroy the same key handle twice.
  CryptKey(const CryptKey&) = delete;
  CryptKey& operator=(const CryptKey&) = delete;
  HCRYPTKEY get() const { return handle_; }

 private:
  HCRYPTKEY handle_ = 0;
};

}  // namespace

CryptoApiDesCipher::~CryptoApiDesCipher() {
  if (provider_ != 0) CryptReleaseContext(provider_, 0);
}

HCRYPTPROV CryptoApiDesCipher::Provider() {
  if (provider_ == 0 &&
      !CryptAcquireContextW(&provider_, nullptr, MS_ENHANCED_PROV_W, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) {
    // A failed attempt stays at 0, so the next call tries to acquire the context again.
    provider_ = 0;
  }
  return provider_;
}

std::uint32_t CryptoApiDesCipher::Decrypt(const DesKey& key, const std::vector<std::uint8_t>& cipher,
                                          std::vector<std::uint8_t>& plain) {
  const HCRYPTPROV provider = Provider();
  if (provider == 0) return kDesNoProvider;
  CryptKey desKey(provider, key);
  if (desKey.get() == 0) return kDesKeyRefused;
  // Without the empty test the loop would not run and empty input would pass as decrypted.
  if (cipher.empty() || cipher.size() % 8 != 0) return kDesBlockRefused;

  // Block by block, in place, "final" on the last block, which removes
  // and checks the padding.
  std::vector<std::uint8_t> work(cipher);
  std::size_t total = 0;
  for (std::size_t offset = 0; offset < work.size(); offset += 8) {
    // The key handle carries the chaining state from block to block, so the blocks must go through
    // in order with one handle.
    const BOOL final = offset + 8 == work.size();
    DWORD length = 8;
    if (!CryptDecrypt(desKey.get(), 0, final, 0, work.data() + offset, &length)) return kDesBlockRefused;
    std::memmove(work.data() + total, work.data() + offset, length);
    // For 16 bytes holding 11 of text, the first block gives 8 and the last 3, so total ends at
    // 11.
    total += length;
  }
  work.resize(total);
  plain = std::move(work);
  return kDesOk;
}

std::uint32_t CryptoApiDesCipher::Encrypt(const DesKey& key, const std::vector<std::uint8_t>& plain,
                                          std::vector<std::uint8_t>& cipher) {
  const HCRYPTPROV provider = Provider();
  if (provider == 0) return kDesNoProvider;
  CryptKey desKey(provider, key);
  if (desKey.get() == 0) return kDesKeyRefused;
  std::vector<std::uint8_t> work(plain);
  // Padding adds 1 to 8 bytes, so 8 spare ones are enough: 11 bytes become 16, and 16 become 24.
  work.resize(plain.size() + 8);
  DWORD length = static_cast<DWORD>(plain.size());
  if (!CryptEncrypt(desKey.get(), 0, TRUE, 0, work.data(), &length, static_cast<DWORD>(work.size()))) {
    return kDesBlockRefused;
  }
  work.resize(length);
  cipher = std::move(work);
  return kDesOk;
}

}  // namespace aurivo
