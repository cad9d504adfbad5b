// DES-CBC through the Windows cryptography interface: the enhanced RSA
// provider without a key container and a plain-text DES key blob, whose
// defaults are CBC, a zero initialisation vector and PKCS #5 padding.
#pragma once

#include "platform/api/DesCipher.h"

namespace aurivo {

class CryptoApiDesCipher final : public DesCipher {
 public:
  std::uint32_t Decrypt(const DesKey& key, const std::vector<std::uint8_t>& cipher,
                        std::vector<std::uint8_t>& plain) override;
  std::uint32_t Encrypt(const DesKey& key, const std::vector<std::uint8_t>& plain,
                        std::vector<std::uint8_t>& cipher) override;
};

}  // namespace aurivo
