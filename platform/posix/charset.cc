// The system's text is the program's own on POSIX: nothing to convert.
#include "platform/charset.h"

namespace platform {

std::string system_text_to_utf8(const std::string& text) { return text; }

std::string utf8_to_system_text(const std::string& text) { return text; }

std::string console_text(const std::string& text) { return text; }

Utf8Arguments::Utf8Arguments(int argc, char** argv) : text_(argv, argv + argc) {
  for (std::string& arg : text_) pointers_.push_back(&arg[0]);
  pointers_.push_back(nullptr);
}

}  // namespace platform
