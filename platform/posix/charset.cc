// The system's text is UTF-8 on POSIX: nothing to convert.
#include "platform/charset.h"

namespace platform {

std::string system_text_to_utf8(const std::string& text) { return text; }

}  // namespace platform
