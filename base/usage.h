// Help screens and the banner of STRIPTAG.
#ifndef BASE_USAGE_H_
#define BASE_USAGE_H_

/// Writes 24 line ends to the error stream.
void scroll_console();

/// Fills the page, prompts for a key (not before the first page), clears
/// and starts a new page with the banner. Returns the lines on the new
/// page. End of input, Ctrl-C, Esc or X at the prompt end the process with
/// exit code 5.
int page_break(int lines);

/// Writes the boxed banner to the error stream after 30 - lines line ends;
/// returns lines plus the box lines written.
int print_banner(int lines);

/// The paged option list of the shared base on the error stream. Returns;
/// the caller ends the run with code 5.
void print_base_usage();

/// STRIPTAG's own three-page usage on standard output; exit code 5.
[[noreturn]] void print_program_usage();

/// The licence notice of the SHA-2 code on standard output; exit code 5.
[[noreturn]] void print_sha2_notice();

#endif  // BASE_USAGE_H_
