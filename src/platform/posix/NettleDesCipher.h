// DES-CBC through Nettle.
#pragma once

#include "platform/api/DesCipher.h"

namespace aurivo {

// Encrypt pads to whole blocks and Decrypt checks and removes that padding; no state is kept
// between calls, so both take the key.
class NettleDesCipher final : public DesCipher {
 public:
  std::uint32_t Decrypt(const DesKey& key, const std::vector<std::uint8_t>& cipher,
                        std::vector<std::uint8_t>& plain) override;
  std::uint32_t Encrypt(const DesKey& key, const std::vector<std::uint8_t>& plain,
                        std::vector<std::uint8_t>& cipher) override;
};

}  // namespace aurivo
