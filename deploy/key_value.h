// KEY=value text, as the product's settings files hold it.
#pragma once

#include <cstddef>

// Room a value takes at most, with its terminator.
constexpr size_t key_value_capacity = 251;

// Finds key anywhere in the text's length bytes (not only at a line start; the first
// occurrence wins; case-sensitive) and copies the value after it into value: the bytes
// above 0x20 (GBK bytes included), up to the first blank, control character or zero
// byte, at most 250. value is always left zero-terminated, empty when the key is absent.
// Returns the offset of the first byte after the value, length when the key was not
// found (0 for an empty text).
size_t find_key_value(const unsigned char* text, size_t length, const char* key,
                      char (&value)[key_value_capacity]);
