// The caption rule the tray menu's skin items follow.
#include "skin/MenuCaptions.h"

namespace aurivo {

std::u16string StripHotKeyMarks(std::u16string_view caption) {
  std::u16string name;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&') {
      if (++i == caption.size()) break;
    }
    name += caption[i];
  }
  return name;
}

}  // namespace aurivo
