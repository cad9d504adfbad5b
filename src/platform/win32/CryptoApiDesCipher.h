// DES-CBC through the Windows cryptography interface: the enhanced RSA
// provider without a key container and a plain-text DES key blob, whose
// defaults are CBC, a zero initialisation vector and PKCS #5 padding.
#pragma once

#include <windows.h>
#include <wincrypt.h>

#include "platform/api/DesCipher.h"

namespace aurivo {

class CryptoApiDesCipher final : public DesCipher {
 public:
  CryptoApiDesCipher() = default;
  ~CryptoApiDesCipher() override;
  CryptoApiDesCipher(const CryptoApiDesCipher&) = delete;
  CryptoApiDesCipher& operator=(const CryptoApiDesCipher&) = delete;

  std::uint32_t Decrypt(const DesKey& key, const std::vector<std::uint8_t>& cipher,
                        std::vector<std::uint8_t>& plain) override;
  std::uint32_t Encrypt(const DesKey& key, const std::vector<std::uint8_t>& plain,
                        std::vector<std::uint8_t>& cipher) override;

 private:
  // The provider's verify-only context, acquired on the first use and
  // kept: acquiring it loads and unloads the provider's libraries each
  // time, and every device discovery decrypts the device list.
  HCRYPTPROV Provider();

  HCRYPTPROV provider_ = 0;
};

}  // namespace aurivo
