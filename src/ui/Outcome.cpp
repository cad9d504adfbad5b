/*
 * Builds the error for rejected integer text, quoting that text unchanged.
 */
#include "ui/Outcome.h"

namespace aurivo {

PlatformError IntegerConversionError(const std::u16string& text) {
  return {ErrorKind::kIntegerConversion, u"'" + text + u"' is not a valid integer value"};
}

}  // namespace aurivo
