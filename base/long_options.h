// The "--" options of the command line.
#ifndef BASE_LONG_OPTIONS_H_
#define BASE_LONG_OPTIONS_H_

#include "base/settings.h"

/// Applies one long option; `text` is the argument after "--". Returns 0
/// when the option is accepted (an unknown name is reported as ignored and
/// accepted) and 1 when it is refused; the caller reports a refusal.
int apply_long_option(const char* text, Settings& s);

#endif  // BASE_LONG_OPTIONS_H_
