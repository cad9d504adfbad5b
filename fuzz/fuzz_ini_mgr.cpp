// CIniMgr::LoadFile on arbitrary bytes, then every lookup on what it held.
#include <cstdint>

#include "FuzzFile.h"
#include "settings/IniMgr.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string path = aurivo::fuzz::WriteScratchFile(data, size, "ini");
  aurivo::CIniMgr ini;
  // A file that is not accepted is a normal outcome, so the run just ends.
  if (ini.LoadFile(path) != aurivo::kIniLoaded) return 0;
  std::vector<std::u16string> names;
  // The lookups use the section and key names that the input itself supplied; their results are
  // dropped, as the calls only have to survive.
  for (const auto& define : ini.defines()) {
    (void)ini.HasSection(define->name);
    ini.GetKeyNames(define->name, names);
    for (const std::u16string& name : names) (void)ini.GetKeyValue(define->name, name);
  }
  return 0;
}
