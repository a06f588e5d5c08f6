// The names on disk and in the executable that more than one subsystem uses, in one place.
#pragma once

// The product's folder, below Program Files or at the root of a drive.
constexpr char product_folder[] = "yingzu\\";
// Where the default installation goes when the shell names no usable Program Files.
constexpr char fallback_program_files[] = "c:\\Program Files";
// Appended to the Windows directory; its existence marks 64-bit Windows.
constexpr char wow64_folder[] = "\\syswow64";
// The payload resource of setup.exe.
constexpr char payload_type[] = "YZZ";
constexpr char payload_name[] = "RUZAVAR";
// The product's home page, where the messages send the user for a fresh download.
constexpr char home_page_address[] = "http://www.yingzu.com/";
// The version this setup installs.
constexpr char product_version[] = "7.9";
