// UTF-8 and UTF-16, both ways: Windows names are UTF-16, the program's
// strings UTF-8. Portable code, so that both builds test it.
#ifndef PLATFORM_UTF16_H_
#define PLATFORM_UTF16_H_

#include <cstddef>
#include <string>

namespace platform {

/// `count` UTF-16 code units as UTF-8. A lone surrogate, which a Windows
/// file name may hold, becomes its own three-byte form (as WTF-8 writes
/// it: ED A0 80 to ED BF BF), so that utf8_to_utf16 gives the same units
/// back and the file can be opened again by the name.
std::string utf16_to_utf8(const char16_t* units, std::size_t count);

/// UTF-8 as UTF-16 code units; the three-byte form of a surrogate gives
/// that code unit (a pair written as two such forms gives the pair). Each
/// byte that starts no character (a stray continuation byte, an overlong
/// or cut-short sequence, a value past U+10FFFF) becomes U+FFFD.
std::u16string utf8_to_utf16(const std::string& text);

/// True when every byte of `text` belongs to a UTF-8 character (the
/// three-byte forms of surrogates allowed): utf8_to_utf16 then replaces
/// nothing.
bool is_utf8(const std::string& text);

}  // namespace platform

#endif  // PLATFORM_UTF16_H_
