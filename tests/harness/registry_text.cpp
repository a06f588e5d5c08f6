/*
 * Checks a registry value's type and its reported sizes, through both the wide and the ANSI query,
 * against the length of the value's own text. The key is opened once and closed by the unique_ptr
 * on every return. Each failure names the value and what differed.
 */
#include "tests/harness/registry_text.h"

#include <memory>
#include <type_traits>

testing::AssertionResult stored_as_text(HKEY root, const std::string& path, const char* name) {
  const std::string label = path + "\\" + (name ? name : "(default)");
  HKEY opened = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
    return testing::AssertionFailure() << path << " cannot be opened";
  const std::unique_ptr<std::remove_pointer_t<HKEY>, decltype(&RegCloseKey)> k(opened, RegCloseKey);
  wchar_t wide_name[256] = {};
  if (name) MultiByteToWideChar(CP_ACP, 0, name, -1, wide_name, 256);
  const wchar_t* value = name ? wide_name : nullptr;
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(k.get(), value, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
    return testing::AssertionFailure() << label << " is absent";
  if (type != REG_SZ) return testing::AssertionFailure() << label << " is of type " << type;
  // One extra character keeps the buffer terminated even when the stored data lacks a terminator;
  // text below then stops at the first nul.
  std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
  DWORD read = size;
  if (RegQueryValueExW(k.get(), value, nullptr, nullptr, reinterpret_cast<BYTE*>(&data[0]),
                       &read) != ERROR_SUCCESS)
    return testing::AssertionFailure() << label << " cannot be read";
  const std::wstring text = data.c_str();
  // Example: "abc" must be stored as 8 bytes, 3 characters plus a terminator at 2 bytes each. A
  // stored second terminator gives 10 and fails.
  const DWORD wide_expected =
      text.empty() ? 0 : static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
  if (size != wide_expected)
    return testing::AssertionFailure()
           << label << ": " << size << " bytes stored for " << text.size() << " characters of text";
  DWORD ansi_size = 0;
  if (RegQueryValueExA(k.get(), name, nullptr, nullptr, nullptr, &ansi_size) != ERROR_SUCCESS)
    return testing::AssertionFailure() << label << " cannot be read through the ANSI functions";
  // The ANSI size follows from the text in the ANSI code page. Under 936 two Chinese characters
  // take 4 bytes, so 5 with the terminator is expected.
  const int ansi_length = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                              nullptr, 0, nullptr, nullptr);
  const DWORD ansi_expected = text.empty() ? 0 : static_cast<DWORD>(ansi_length + 1);
  if (ansi_size != ansi_expected)
    return testing::AssertionFailure() << label << ": " << ansi_size << " bytes reported for "
                                       << ansi_length << " bytes of text";
  return testing::AssertionSuccess();
}
