#include "platform/posix/NettleDesCipher.h"

#include <nettle/cbc.h>
#include <nettle/des.h>

namespace aurivo {

namespace {

// Nettle refuses weak keys in des_set_key's result but still schedules
// them; the cipher is the same, so the key is always used.
void SetKey(des_ctx& context, const DesKey& key) { des_set_key(&context, key.data()); }

// Block functions with the signature the CBC helpers expect.
void DecryptBlocks(const void* context, std::size_t length, std::uint8_t* dst, const std::uint8_t* src) {
  des_decrypt(static_cast<const des_ctx*>(context), length, dst, src);
}
void EncryptBlocks(const void* context, std::size_t length, std::uint8_t* dst, const std::uint8_t* src) {
  des_encrypt(static_cast<const des_ctx*>(context), length, dst, src);
}

}  // namespace

std::uint32_t NettleDesCipher::Decrypt(const DesKey& key, const std::vector<std::uint8_t>& cipher,
                                       std::vector<std::uint8_t>& plain) {
  if (cipher.empty() || cipher.size() % DES_BLOCK_SIZE != 0) return kDesBlockRefused;
  des_ctx context{};
  SetKey(context, key);
  std::uint8_t iv[DES_BLOCK_SIZE] = {};
  std::vector<std::uint8_t> out(cipher.size());
  cbc_decrypt(&context, DecryptBlocks, DES_BLOCK_SIZE, iv, cipher.size(), out.data(), cipher.data());
  // PKCS #5: the last byte n (1 to 8) repeated n times.
  const std::uint8_t pad = out.back();
  if (pad == 0 || pad > DES_BLOCK_SIZE) return kDesBlockRefused;
  for (std::size_t i = out.size() - pad; i < out.size(); ++i) {
    if (out[i] != pad) return kDesBlockRefused;
  }
  out.resize(out.size() - pad);
  plain = std::move(out);
  return kDesOk;
}

std::uint32_t NettleDesCipher::Encrypt(const DesKey& key, const std::vector<std::uint8_t>& plain,
                                       std::vector<std::uint8_t>& cipher) {
  des_ctx context{};
  SetKey(context, key);
  const std::size_t pad = DES_BLOCK_SIZE - plain.size() % DES_BLOCK_SIZE;
  std::vector<std::uint8_t> padded(plain);
  padded.insert(padded.end(), pad, static_cast<std::uint8_t>(pad));
  std::uint8_t iv[DES_BLOCK_SIZE] = {};
  cipher.resize(padded.size());
  cbc_encrypt(&context, EncryptBlocks, DES_BLOCK_SIZE, iv, padded.size(), cipher.data(), padded.data());
  return kDesOk;
}

}  // namespace aurivo
