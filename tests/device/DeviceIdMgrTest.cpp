/*
 * Tests the supported-device list from the bottom up: the DES cipher, Base64, decryption into a
 * fixed area, the decoding of one entry, and finally whole configuration files. An entry is a
 * pattern, a comma and a signature, and it is accepted only if the signature decodes and decrypts
 * to that same pattern. The DeviceList fixture signs with the key that most of its lists are read
 * with, so a refusal comes from whatever the test changed. The result code of a load tells how the
 * walk through the section ended, not whether an entry was accepted, so the tests look at the
 * entries as well.
 */
#include "device/DeviceIdMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/WideText.h"
#include "platform/api/Backends.h"
#include "support/TempDir.h"

namespace aurivo {
namespace {

using test::TempDir;

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(DesCipher, MatchesTheStandardKnownAnswer) {
  // FIPS 46 worked example: key 133457799BBCDFF1, block 0123456789ABCDEF.
  auto cipher = MakeDesCipher();
  const DesKey key = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1};
  const std::vector<std::uint8_t> plain = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  std::vector<std::uint8_t> encrypted;
  ASSERT_EQ(cipher->Encrypt(key, plain, encrypted), kDesOk);
  ASSERT_EQ(encrypted.size(), 16u);  // a whole block of padding follows
  // Only the first block can be held against the known answer, since the second one is encrypted
  // padding.
  EXPECT_EQ(std::vector<std::uint8_t>(encrypted.begin(), encrypted.begin() + 8),
            (std::vector<std::uint8_t>{0x85, 0xE8, 0x13, 0x54, 0x0F, 0x0A, 0xB4, 0x05}));
  std::vector<std::uint8_t> decrypted;
  ASSERT_EQ(cipher->Decrypt(key, encrypted, decrypted), kDesOk);
  EXPECT_EQ(decrypted, plain);
}

TEST(DesCipher, WrongPaddingIsARefusedDecryption) {
  auto cipher = MakeDesCipher();
  // A wrong key can by chance leave bytes that look like valid padding, so the refusal below
  // depends on these particular keys and this text. Changing one of them may call for another
  // wrong key.
  const DesKey key = {'A', 'u', '7', '#', 'R', 'v', '0', 'q'};
  std::vector<std::uint8_t> encrypted;
  ASSERT_EQ(cipher->Encrypt(key, Bytes("USB\\VID_0A1B"), encrypted), kDesOk);
  const DesKey otherKey = {'W', 'r', 'o', 'n', 'g', 'K', 'e', 'y'};
  // Filled beforehand to show that a refused decryption leaves the caller's output as it was.
  std::vector<std::uint8_t> plain{1, 2, 3};
  EXPECT_EQ(cipher->Decrypt(otherKey, encrypted, plain), kDesBlockRefused);
  EXPECT_EQ(plain, (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST(Base64, DecodesAndRefusesAsDescribed) {
  struct Case {
    std::string text;
    std::uint32_t result;
    std::string bytes;
    std::size_t capacity = kDecodedAreaBytes;
  };
  // Result 1 stands for a length that is zero or no multiple of four, 3 for a character outside
  // the alphabet, spaces included, and 2 for too little room. The decoded size must stay below the
  // capacity: "TWFu" gives 3 bytes and is refused at a capacity of 3. With the full area, 1364
  // characters give 1023 bytes and pass, while 1368 would give 1026 and do not.
  const std::vector<Case> cases = {
      {"TWFu", 0, "Man"},
      {"TWE=", 0, "Ma"},
      {"TQ==", 0, "M"},
      {"TWFuTWFu", 0, "ManMan"},
      {"", 1, ""},
      {"TWF", 1, ""},
      {"TW@u", 3, ""},
      {"TW u", 3, ""},
      {"TWFu", 2, "", 3},
      {std::string(1364, 'A'), 0, std::string(1023, '\0')},
      {std::string(1368, 'A'), 2, ""},
  };
  for (const Case& c : cases) {
    // The fill differs from zero so that the case expecting 1023 zero bytes passes only if the
    // decoder really wrote them.
    std::vector<std::uint8_t> area(kDecodedAreaBytes, 0xEE);
    // Carries the capacity into the call and the number of decoded bytes out of it.
    std::size_t length = c.capacity;
    const auto text = Bytes(c.text);
    ASSERT_EQ(Base64Decode(text, area, length), c.result) << c.text.substr(0, 16);
    if (c.result == 0) {
      EXPECT_EQ(std::string(area.begin(), area.begin() + static_cast<std::ptrdiff_t>(length)), c.bytes);
    }
  }
  std::uint8_t value = 0;
  // The padding sign is accepted with the value 64, one above the largest real digit, so callers
  // can tell it from data. The minus sign belongs to the URL variant of Base64 and is refused.
  EXPECT_EQ(Base64CharValue('=', value), 0u);
  EXPECT_EQ(value, 64);
  EXPECT_EQ(Base64CharValue('/', value), 0u);
  EXPECT_EQ(value, 63);
  EXPECT_EQ(Base64CharValue('-', value), 1u);
  EXPECT_EQ(Base64Encode(Bytes("Ma")), "TWE=");
}

TEST(DesDecryptBlocks, ChecksLengthAndCapacity) {
  auto cipher = MakeDesCipher();
  std::vector<std::uint8_t> encrypted;
  DesKey key{};
  // Copies eight characters and leaves out the literal's terminating zero, which would not fit
  // into the key.
  for (std::size_t i = 0; i < 8; ++i) key[i] = static_cast<std::uint8_t>("Au7#Rv0q"[i]);
  ASSERT_EQ(cipher->Encrypt(key, Bytes("twelve bytes"), encrypted), kDesOk);
  ASSERT_EQ(encrypted.size(), 16u);

  std::vector<std::uint8_t> area(64, 0);
  std::size_t length = area.size();
  // Fifteen bytes are not a whole number of 8-byte blocks, which gives -1.
  EXPECT_EQ(DesDecryptBlocks(*cipher, std::span(encrypted.data(), 15), area, length, "Au7#Rv0q"), -1);
  // The twelve decrypted bytes do not fit into eight, which gives 4. The call uses length for
  // input and output, so it is set again before each of the calls that follow.
  length = 8;
  EXPECT_EQ(DesDecryptBlocks(*cipher, encrypted, area, length, "Au7#Rv0q"), 4);
  length = area.size();
  EXPECT_EQ(DesDecryptBlocks(*cipher, encrypted, area, length, "Au7#Rv0q"), 0);
  EXPECT_EQ(std::string(area.begin(), area.begin() + static_cast<std::ptrdiff_t>(length)), "twelve bytes");
  // Only the first eight key bytes count; a short key is zero-filled.
  length = area.size();
  EXPECT_EQ(DesDecryptBlocks(*cipher, encrypted, area, length, "Au7#Rv0qEXTRA"), 0);
  length = area.size();
  EXPECT_EQ(DesDecryptBlocks(*cipher, encrypted, area, length, "Au7"), kDesBlockRefused);
}

// Gives back the code it was built with from both operations and leaves the output untouched, so a
// test can have a cipher that fails without any real provider.
class FailingCipher final : public DesCipher {
 public:
  explicit FailingCipher(std::uint32_t code) : code_(code) {}
  std::uint32_t Decrypt(const DesKey&, const std::vector<std::uint8_t>&, std::vector<std::uint8_t>&) override {
    return code_;
  }
  std::uint32_t Encrypt(const DesKey&, const std::vector<std::uint8_t>&, std::vector<std::uint8_t>&) override {
    return code_;
  }

 private:
  std::uint32_t code_;
};

TEST(DecryptEntryText, NamesTheRefusingStep) {
  // Filled with a value other than zero so that the clearing of the area can be seen.
  std::vector<std::uint8_t> plain(kPlainAreaBytes, 0xAA);
  std::size_t length = plain.size();
  FailingCipher noProvider(kDesNoProvider);
  EXPECT_EQ(DecryptEntryText(noProvider, Bytes("AAAAAAAAAAAA"), plain, length, "k"), 2u);
  EXPECT_EQ(plain[0], 0) << "the plaintext area is zeroed before decrypting";
  // Result 1 names the Base64 step: three characters are no multiple of four, so decryption is not
  // reached. Result 2 above names the decryption step.
  EXPECT_EQ(DecryptEntryText(noProvider, Bytes("AAA"), plain, length, "k"), 1u);
}

// A configuration file whose device section holds the given lines.
class DeviceList : public ::testing::Test {
 protected:
  // Gives the value part of a valid line, "pattern,signature". The pattern is signed exactly as
  // passed in, letter case included.
  std::string Sign(std::string_view pattern) {
    return std::string(pattern) + "," + SignDevicePattern(*cipher_, pattern, BuildDeviceListKey());
  }
  // Each call writes the same file name, so a test that loads several texts replaces the file each
  // time; the section name looked for stays the same.
  std::uint32_t Load(const std::string& fileText, CDeviceIdMgr& list) {
    return list.LoadDeviceList(dir_.Write("AudioConfig.cfg", fileText), u"USB_VID_PID");
  }
  static std::vector<std::string> Patterns(const CDeviceIdMgr& list) {
    std::vector<std::string> out;
    for (const auto& [pattern, text] : list.entries()) out.push_back(ToUtf8(pattern));
    return out;
  }

  TempDir dir_;
  std::unique_ptr<DesCipher> cipher_ = MakeDesCipher();
};

TEST_F(DeviceList, AcceptsOnlyEntriesThatDecryptToTheirPattern) {
  const std::string good = "USB\\VID_0A1B&PID_00C2&REV_0100&MI_00";
  const std::string family = "USB\\VID_0A1B&PID_00CX&REV_XXXX&MI_00";
  // A valid signature for the pattern in small letters. Attached to the same pattern in capitals
  // below, it is refused, so the decrypted text is compared with regard to case, unlike the
  // matching of hardware IDs.
  const std::string signedLower = Sign("usb\\vid_0a1b&pid_00c3&rev_0100&mi_00");
  const std::string lowerSignature = signedLower.substr(signedLower.find(',') + 1);
  // Only the first and the last of the eight entries are good. QUJD decodes to three bytes, which
  // is no whole DES block, and 1368 characters exceed the decoding area. The tab stays part of its
  // pattern and spoils the comparison, whereas the spaces around the parts of the last entry are
  // trimmed.
  const std::string text =
      "[Install]\r\nInstallAppTitle=Aurivo\r\n[USB_VID_PID]\r\n"
      "Device1=" +
      Sign(good) +
      "\r\n"
      "CaseDiffers=USB\\VID_0A1B&PID_00C3&REV_0100&MI_00," +
      lowerSignature +
      "\r\n"
      "NoComma=" +
      good +
      "\r\n"
      "BadLength=" +
      good +
      ",QUJD\r\n"
      "BadChar=" +
      good +
      ",QU!D\r\n"
      "TooLong=" +
      good + "," + std::string(1368, 'A') +
      "\r\n"
      "Tab=" +
      good + "\t," + Sign(good).substr(good.size() + 1) +
      "\r\n"
      "Family =   " +
      family + "  ,  " + Sign(family).substr(family.size() + 1) + "  \r\n";
  CDeviceIdMgr list(*cipher_, BuildDeviceListKey());
  EXPECT_EQ(Load(text, list), kDeviceListLoaded);
  EXPECT_EQ(Patterns(list), (std::vector<std::string>{good, family}));
  // All eight values are kept as texts, the six refused ones included.
  EXPECT_EQ(list.entryTexts().size(), 8u);
}

TEST_F(DeviceList, AnEmptyPartStopsTheWalk) {
  // The value of B is a lone comma, so both of its parts are empty. A, accepted earlier, stays in
  // the list, while C is not reached although its signature is valid.
  const std::string text = "[USB_VID_PID]\nA=" + Sign("USB\\VID_0001") + "\nB=,\nC=" + Sign("USB\\VID_0002") + "\n";
  CDeviceIdMgr list(*cipher_, BuildDeviceListKey());
  EXPECT_EQ(Load(text, list), kDeviceListParseStopped);
  EXPECT_EQ(Patterns(list), (std::vector<std::string>{"USB\\VID_0001"}));
}

TEST_F(DeviceList, DuplicateKeysExamineTheFirstValueTwice) {
  // Values are looked up by key name, and the first match wins. Two lines named A therefore yield
  // the first pattern twice, and the second pattern is lost.
  const std::string text = "[USB_VID_PID]\nA=" + Sign("USB\\VID_0001") + "\nA=" + Sign("USB\\VID_0002") + "\n";
  CDeviceIdMgr list(*cipher_, BuildDeviceListKey());
  EXPECT_EQ(Load(text, list), kDeviceListLoaded);
  EXPECT_EQ(Patterns(list), (std::vector<std::string>{"USB\\VID_0001", "USB\\VID_0001"}));
}

TEST_F(DeviceList, ResultCodes) {
  struct Case {
    std::string text;
    std::uint32_t result;
  };
  // The section name is matched with regard to case, and a comment does not count as a key.
  // Entries that are all unacceptable still give kDeviceListLoaded, with an empty list. The last
  // file is refused as a whole over a character that takes four bytes in UTF-8, beyond U+FFFF.
  const std::vector<Case> cases = {
      {"[Other]\nA=1\n", kDeviceListNoSection},
      {"[usb_vid_pid]\nA=1\n", kDeviceListNoSection},
      {"[USB_VID_PID]\n; nothing\n", kDeviceListNoKeys},
      {"[USB_VID_PID]\nA=x,y\nB=nocomma\n", kDeviceListLoaded},
      {"\xEF\xBB\xBF[USB_VID_PID]\nA=\xF0\x9F\x98\x80\n", kDeviceListFileRefused},
  };
  for (const Case& c : cases) {
    CDeviceIdMgr list(*cipher_, BuildDeviceListKey());
    EXPECT_EQ(Load(c.text, list), c.result) << c.text;
    EXPECT_TRUE(list.entries().empty());
  }
  CDeviceIdMgr list(*cipher_, BuildDeviceListKey());
  EXPECT_EQ(list.LoadDeviceList(dir_.File("missing.cfg"), u"USB_VID_PID"), kDeviceListFileRefused);
}

TEST_F(DeviceList, ReadsTheUtf16ConfigurationFile) {
  const std::string entry = "[USB_VID_PID]\r\nD=" + Sign("USB\\VID_0A1B&PID_00C2") + "\r\n";
  std::string utf16 = "\xFF\xFE";
  // Adding a zero byte after each character gives little-endian UTF-16, which is correct only
  // because the entry is pure ASCII.
  for (char c : entry) utf16 += std::string{c, '\0'};
  CDeviceIdMgr list(*cipher_, BuildDeviceListKey());
  EXPECT_EQ(Load(utf16, list), kDeviceListLoaded);
  EXPECT_EQ(Patterns(list), (std::vector<std::string>{"USB\\VID_0A1B&PID_00C2"}));
}

TEST_F(DeviceList, AnotherKeyAcceptsNothing) {
  const std::string text = "[USB_VID_PID]\nA=" + Sign("USB\\VID_0001") + "\n";
  // Eight characters long like a full DES key, so it differs from the signing key in content and
  // not through zero filling. The load still counts as successful.
  CDeviceIdMgr list(*cipher_, "Other!!!");
  EXPECT_EQ(Load(text, list), kDeviceListLoaded);
  EXPECT_TRUE(list.entries().empty());
}

TEST_F(DeviceList, ACharacterBeyondOneByteIsNotTakenForItsLowByte) {
  // U+0141 would otherwise pass for "A" (0x41): put U+0100 + c for the
  // signature's first character c.
  std::string signedEntry = Sign("USB\\VID_0001");
  const std::size_t at = signedEntry.find(',') + 1;
  const char16_t wide = static_cast<char16_t>(0x100 + static_cast<unsigned char>(signedEntry[at]));
  // Characters from U+0100 to U+01FF take two bytes in UTF-8, so the entry grows by one byte; the
  // mark put in front below declares the file as UTF-8.
  signedEntry.replace(at, 1, ToUtf8(std::u16string(1, wide)));
  std::string utf8 = "\xEF\xBB\xBF[USB_VID_PID]\nA=" + signedEntry + "\n";
  CDeviceIdMgr list(*cipher_, BuildDeviceListKey());
  EXPECT_EQ(Load(utf8, list), kDeviceListLoaded);
  EXPECT_TRUE(list.entries().empty());
}

}  // namespace
}  // namespace aurivo
