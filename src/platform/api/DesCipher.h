// DES in CBC mode with an all-zero initialisation vector and PKCS #5
// padding: the cipher that signs the supported-device list.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace aurivo {

using DesKey = std::array<std::uint8_t, 8>;

// Results name the step that failed.
enum DesResult : std::uint32_t {
  kDesOk = 0,
  kDesNoProvider = 1,    // the cryptography provider is not available
  kDesKeyRefused = 2,    // the key could not be imported
  kDesBlockRefused = 3,  // a block was refused: bad length or wrong padding
};

class DesCipher {
 public:
  virtual ~DesCipher() = default;

  // Decrypts cipher (a multiple of 8 bytes) and removes the padding.
  virtual std::uint32_t Decrypt(const DesKey& key, const std::vector<std::uint8_t>& cipher,
                                std::vector<std::uint8_t>& plain) = 0;
  // Pads plain and encrypts it.
  virtual std::uint32_t Encrypt(const DesKey& key, const std::vector<std::uint8_t>& plain,
                                std::vector<std::uint8_t>& cipher) = 0;
};

}  // namespace aurivo
