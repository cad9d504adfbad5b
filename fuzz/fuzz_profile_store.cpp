// The portable profile store on arbitrary files: decoding must give back
// the same bytes, reads and writes must not fail on any content, and a
// written value must read back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzFile.h"
#include "platform/posix/IniProfileStore.h"
#include "base/IniText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace aurivo;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const ini_text::Document document = ini_text::Decode(bytes);
  if (ini_text::Encode(document) != bytes) std::abort();

  // Section and key names taken from the input's own first lines.
  const std::u16string section = document.lines.size() > 0 ? document.lines[0].text.substr(0, 16) : u"S";
  const std::u16string key = document.lines.size() > 1 ? document.lines[1].text.substr(0, 16) : u"k";

  IniProfileStore store;
  const std::u16string path = fuzz::WriteScratchFile(data, size, "profile");
  (void)store.ReadString(path, section, key, u"", 256);
  if (store.WriteString(path, u"Fuzz", u"Written", u"value")) {
    if (store.ReadString(path, u"Fuzz", u"Written", u"", 256) != u"value") std::abort();
  }
  return 0;
}
