/*
 * Turns the accepted device patterns into udev rule text. UdevRules asks IdGlob for the vendor and
 * product of each pattern, skips patterns lacking either, and writes a rule the first time a pair
 * appears.
 */
#include "UdevRules.h"

#include <optional>
#include <utility>
#include <vector>

#include "base/WideText.h"

namespace aurivo::tool {

namespace {

// The four characters after marker (any case) as a udev glob.
std::optional<std::string> IdGlob(std::u16string_view pattern, std::u16string_view marker) {
  // Adding on the left avoids an unsigned underflow for patterns shorter than the marker plus four
  // characters.
  for (std::size_t at = 0; at + marker.size() + 4 <= pattern.size(); ++at) {
    if (!EqualsIgnoreCase(pattern.substr(at, marker.size()), marker)) continue;
    std::string glob;
    for (char16_t c : pattern.substr(at + marker.size(), 4)) {
      const char16_t lower = AsciiLower(c);
      if ((lower >= u'0' && lower <= u'9') || (lower >= u'a' && lower <= u'f')) {
        glob.push_back(static_cast<char>(lower));
      } else if (lower == u'x') {
        glob.push_back('?');
      } else {
        // The first marker found decides; a bad character after it ends the search. "VID_0A1X"
        // gives "0a1?", "VID_0G12" gives nothing.
        return std::nullopt;
      }
    }
    return glob;
  }
  return std::nullopt;
}

}  // namespace

std::string UdevRules(const CDeviceIdMgr::EntryMap& entries) {
  std::string text =
      "# Aurivo: the user at the seat may open the HID control interface of every supported audio device.\n";
  std::vector<std::pair<std::string, std::string>> written;
  for (const auto& [pattern, signature] : entries) {
    const std::optional<std::string> vendor = IdGlob(pattern, u"VID_");
    const std::optional<std::string> product = IdGlob(pattern, u"PID_");
    if (!vendor || !product) continue;
    std::pair<std::string, std::string> ids{*vendor, *product};
    bool seen = false;
    // A linear search through a vector, so rules keep the order of the entries.
    for (const auto& done : written) seen = seen || done == ids;
    if (seen) continue;
    text += "ACTION!=\"remove\", SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"" + ids.first + "\", ATTRS{idProduct}==\"" +
            ids.second + "\", TAG+=\"uaccess\"\n";
    written.push_back(std::move(ids));
  }
  return text;
}

}  // namespace aurivo::tool
