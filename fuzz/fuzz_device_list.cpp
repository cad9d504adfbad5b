// The supported-device list on arbitrary configuration files: the INI
// reader, the entry walk, base64 and DES with padding checks.
#include <cstdint>

#include "FuzzFile.h"
#include "device/DeviceIdMgr.h"
#include "platform/posix/NettleDesCipher.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  aurivo::NettleDesCipher cipher;
  const std::u16string path = aurivo::fuzz::WriteScratchFile(data, size, "devlist");
  aurivo::CDeviceIdMgr list(cipher, aurivo::BuildDeviceListKey());
  (void)list.LoadDeviceList(path, u"USB_VID_PID");

  // The same bytes as one entry text, so the base64 and DES paths see
  // arbitrary input even without an INI layout around it.
  std::u16string text;
  for (std::size_t i = 0; i < size; ++i) text.push_back(data[i]);
  aurivo::CDeviceIdMgr::EntryMap entries;
  (void)list.ParseDeviceEntries({text}, entries);
  return 0;
}
