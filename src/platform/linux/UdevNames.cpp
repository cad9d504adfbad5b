/*
 * Converts between Linux device names and the Windows-style strings used in hardware IDs and
 * notices. The reading side takes vendor and product IDs out of kernel paths and sysfs attributes,
 * with strict digit checks that give nothing on a mismatch. The writing side formats such numbers
 * with fixed widths in upper case and joins them with the kernel path. The functions keep no
 * state.
 */
#include "platform/linux/UdevNames.h"

#include <cstdio>

#include "base/WideText.h"

namespace aurivo {

namespace {

std::optional<unsigned> HexDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  return std::nullopt;
}

// Exactly `digits` hexadecimal digits at the front of text.
std::optional<std::uint16_t> FixedHex(std::string_view text, std::size_t digits) {
  // Callers ask for at most four digits, which keeps the value within 16 bits.
  if (text.size() < digits) return std::nullopt;
  unsigned value = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    const std::optional<unsigned> digit = HexDigit(text[i]);
    if (!digit) return std::nullopt;
    value = value * 16 + *digit;
  }
  return static_cast<std::uint16_t>(value);
}

// "BBBB:VVVV:PPPP.N..." with at least one hexadecimal instance digit.
std::optional<UsbIds> HidIdsFromName(std::string_view name) {
  // 15 characters up to the dot plus one instance digit make 16. The size is tested first, so the
  // fixed positions exist.
  if (name.size() < 16 || name[4] != ':' || name[9] != ':' || name[14] != '.') return std::nullopt;
  // The bus number must be well formed but is not returned.
  if (!FixedHex(name, 4)) return std::nullopt;
  const std::optional<std::uint16_t> vendor = FixedHex(name.substr(5), 4);
  const std::optional<std::uint16_t> product = FixedHex(name.substr(10), 4);
  if (!vendor || !product) return std::nullopt;
  for (char c : name.substr(15)) {
    if (!HexDigit(c)) return std::nullopt;
  }
  return UsbIds{*vendor, *product};
}

// value as `digits` upper-case hexadecimal digits.
std::u16string Hex(unsigned value, int digits) {
  char text[16];
  // Pads with zeros to the width: 0xC2 with 4 digits gives "00C2", and 3 with 2 digits gives "03".
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return WidenAscii(text);
}

std::u16string VidPid(const UsbIds& ids) { return u"VID_" + Hex(ids.vendorId, 4) + u"&PID_" + Hex(ids.productId, 4); }

}  // namespace

std::optional<UsbIds> HidIdsFromKernelPath(std::string_view devpath) {
  // The HID device is the nearest such component above the node.
  while (!devpath.empty()) {
    // Tests components from the end. For "/devices/0003:0A1B:00C2.0005/hidraw/hidraw0" it rejects
    // "hidraw0" and "hidraw", then finds 0x0A1B and 0x00C2.
    const std::size_t slash = devpath.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? devpath : devpath.substr(slash + 1);
    if (std::optional<UsbIds> ids = HidIdsFromName(name)) return ids;
    if (slash == std::string_view::npos) break;
    // Drops the tested component and its slash, so the loop ends at the latest when the path is
    // used up.
    devpath = devpath.substr(0, slash);
  }
  return std::nullopt;
}

std::optional<std::uint16_t> ParseHexAttribute(std::string_view text) {
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  if (text.empty() || text.size() > 4) return std::nullopt;
  // Asking for the full length makes a stray character fail: "0100" gives 0x0100, while "01x"
  // gives nothing.
  return FixedHex(text, text.size());
}

std::u16string UsbHardwareId(std::uint16_t vendorId, std::uint16_t productId, std::uint16_t revision,
                             std::uint8_t interfaceNumber) {
  return u"USB\\" + VidPid({vendorId, productId}) + u"&REV_" + Hex(revision, 4) + u"&MI_" + Hex(interfaceNumber, 2);
}

std::u16string HidNoticePath(const UsbIds& ids, std::string_view devpath) {
  return u"HID#" + VidPid(ids) + u"#" + FromUtf8(devpath);
}

std::u16string SoundNoticePath(const std::optional<UsbIds>& ids, std::optional<std::uint8_t> interfaceNumber,
                               std::string_view devpath) {
  std::u16string path = u"USB#";
  // Without IDs the kernel path follows "USB#" directly, and an interface number is ignored.
  if (ids) {
    path += VidPid(*ids);
    if (interfaceNumber) path += u"&MI_" + Hex(*interfaceNumber, 2);
    path += u"#";
  }
  return path + FromUtf8(devpath);
}

}  // namespace aurivo
