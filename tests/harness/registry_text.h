// How the tests look at a text value the setup has written into the registry.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

// Success when the value is REG_SZ and its reported size is its text's and one
// terminator's, as stored (RegQueryValueExW, UTF-16) and as the ANSI functions give it
// (RegQueryValueExA); an empty text has size 0. The setup gives the length without the
// terminator and Windows counts the terminator that follows the data, so this is what a
// text written as the setup writes it looks like; a whole buffer, a second terminator or
// a cut text does not. The text itself is checked apart.
testing::AssertionResult stored_as_text(HKEY root, const std::string& path, const char* name);
