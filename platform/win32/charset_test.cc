// The Windows build's text conversions: UTF-8 names to the wide form and
// back through the system, to the console's ANSI code page, and text of
// files the user wrote (ANSI or UTF-8) to UTF-8.
#include "platform/charset.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/wide_path.h"

namespace platform {
namespace {

// A wide name with a lone surrogate (which NTFS allows; Wine's host file
// system does not) comes back unchanged from the UTF-8 form the program
// keeps, so that the file is opened by its own name.
TEST(Win32Charset, WideNamesRoundTripThroughUtf8) {
  const std::wstring names[] = {
      L"C:\\case\\pl-\x0142.htm",
      L"C:\\case\\lone-\xD800-x.htm",
      L"C:\\case\\\xD834\xDD1E.htm",
      L"C:\\case\\\xDC00\xD800",
  };
  for (const std::wstring& name : names) {
    const std::string utf8 = utf8_text(name);
    EXPECT_EQ(wide_path(utf8), name) << utf8;
  }
  EXPECT_EQ(utf8_text(names[1]), "C:\\case\\lone-\xed\xa0\x80-x.htm");
}

TEST(Win32Charset, ConsoleTextInTheAnsiCodePage) {
  if (GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not 1252";
  struct Case {
    const char* what;
    std::string utf8;
    std::string shown;
  };
  const Case cases[] = {
      {"ASCII", "C:\\case\\page.htm", "C:\\case\\page.htm"},
      {"in the code page", "caf\xc3\xa9 \xe2\x82\xac", "caf\xe9 \x80"},
      {"Polish l with stroke: no look-alike", "pl-\xc5\x82", "pl-?"},
      {"Greek", "\xce\xb1\xce\xb2", "??"},
      {"Chinese", "\xe4\xb8\xad\xe6\x96\x87", "??"},
      {"outside the BMP: one mark", "\xf0\x9d\x84\x9e.html", "?.html"},
      {"lone surrogate: one mark", "a\xed\xa0\x80z", "a?z"},
  };
  for (const Case& c : cases) EXPECT_EQ(console_text(c.utf8), c.shown) << c.what;
}

TEST(Win32Charset, UserFilesTextBecomesUtf8) {
  if (GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not 1252";
  struct Case {
    const char* what;
    std::string text;
    std::string utf8;
  };
  const Case cases[] = {
      {"ASCII", "ACCT=D:\\logs\\run.log", "ACCT=D:\\logs\\run.log"},
      {"ANSI", "PATH=D:\\caf\xe9", "PATH=D:\\caf\xc3\xa9"},
      {"UTF-8 stays", "PATH=D:\\pl-\xc5\x82", "PATH=D:\\pl-\xc5\x82"},
  };
  for (const Case& c : cases) EXPECT_EQ(system_text_to_utf8(c.text), c.utf8) << c.what;
}

}  // namespace
}  // namespace platform
