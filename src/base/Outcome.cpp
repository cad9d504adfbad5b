/*
 * Builds the integer conversion errors; the longer form extends the shorter one's message.
 */
#include "base/Outcome.h"

namespace aurivo {

PlatformError IntegerConversionError(const std::u16string& text) {
  return {ErrorKind::kIntegerConversion, u"'" + text + u"' is not a valid integer value"};
}

PlatformError IntegerConversionError(const std::u16string& text, const std::u16string& file,
                                     const std::u16string& section, const std::u16string& key) {
  // Reusing the short form keeps the first line and the error kind identical in both.
  PlatformError error = IntegerConversionError(text);
  error.message += u"\n(key " + key + u" of section [" + section + u"] in " + file + u")";
  return error;
}

}  // namespace aurivo
