/*
 * Parses the deployment options word by word. next_word splits the line on blanks and drops
 * quotes, and begins_with matches option names in any letter case. Each recognised word sets
 * fields in deployment_options, and unknown words are passed over. A refused value clears its
 * option and sets the returned status, but parsing goes on, so a later valid copy sets the option
 * again while the status stays refused. The /URL address kept for the run lives in file-scope
 * storage.
 */
#include "setup/deployment_options.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr char log_option[] = "/log";
constexpr char suppress_option[] = "/suppressmsgboxes";
constexpr char address_option[] = "/url=";
// Without "=" there is no address: refused rather than ignored.
constexpr char bare_address_option[] = "/url";

bool address_remembered = false;
// One byte past the limit holds the terminator; snprintf cuts a longer address to 99 bytes.
char remembered_address[most_address_bytes + 1];

bool is_blank(char c) { return c == ' ' || c == '\t'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether text begins with the option name (written in lower case), in any letter case.
bool begins_with(const char* text, size_t length, const char* name) {
  const size_t n = std::strlen(name);
  if (length < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (lower(text[i]) != name[i]) return false;
  return true;
}

// One blank-separated word of the command line with its quotes taken out: quotes group
// blanks into the word and are no part of it. Longer words keep their true length and
// their first capacity - 1 bytes.
struct word {
  char text[1024];
  size_t length;
};

const char* next_word(const char* at, word* out) {
  while (*at && is_blank(*at)) ++at;
  out->length = 0;
  bool quoted = false;
  // Only an unquoted blank ends a word, so an unmatched quote carries the word to the end of the
  // line.
  for (; *at && (quoted || !is_blank(*at)); ++at) {
    if (*at == '"') {
      quoted = !quoted;
      continue;
    }
    // Bytes past the buffer are counted but not stored, so length can exceed the stored text and
    // the checks below still see a word that is too long.
    if (out->length < sizeof out->text - 1) out->text[out->length] = *at;
    ++out->length;
  }
  out->text[out->length < sizeof out->text ? out->length : sizeof out->text - 1] = 0;
  return at;
}

bool is_usable_address(const word& w, size_t from) {
  // from is never above w.length here, because the caller checks that first.
  const size_t bytes = w.length - from;
  if (bytes > most_address_bytes) return false;
  for (size_t i = from; i < w.length; ++i) {
    const unsigned char c = static_cast<unsigned char>(w.text[i]);
    // Only control characters and DEL are refused; bytes from 0x80 up pass, so non-ASCII text is
    // accepted.
    if (c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

}  // namespace

options_status read_deployment_options(const char* command_line, deployment_options* options) {
  options_status status = options_status::usable;
  if (!command_line) return status;
  word w;
  for (const char* at = command_line; *at;) {
    at = next_word(at, &w);
    if (w.length == 0) continue;
    const size_t log_name = sizeof log_option - 1;
    // /log matches alone or followed by "=". A longer word such as /logfile matches no branch and
    // is ignored.
    if (begins_with(w.text, w.length, log_option) &&
        (w.length == log_name || w.text[log_name] == '=')) {
      options->log = true;
      // For /log alone, from is 4 and the path is empty; for /log=C:\a.txt, from is 5 and the path
      // is C:\a.txt.
      const size_t from = w.length == log_name ? log_name : log_name + 1;
      // The path may take at most MAX_PATH - 1 bytes, which leaves room for its terminator.
      if (w.length - from >= sizeof options->log_path) {
        options->log = false;
        status = options_status::log_path_refused;
        continue;
      }
      std::memcpy(options->log_path, w.text + from, w.length - from);
      options->log_path[w.length - from] = 0;
    } else if (w.length == sizeof suppress_option - 1 &&
               begins_with(w.text, w.length, suppress_option)) {
      options->suppress_boxes = true;
    } else if (begins_with(w.text, w.length, address_option) ||
               (w.length == sizeof address_option - 2 &&
                begins_with(w.text, w.length, bare_address_option))) {
      // The bare /url has length 4, which is below from (5), so it is refused here.
      const size_t from = sizeof address_option - 1;
      if (w.length < from || !is_usable_address(w, from)) {
        options->address_given = false;
        status = options_status::address_refused;
        continue;
      }
      options->address_given = true;
      std::memcpy(options->address, w.text + from, w.length - from);
      options->address[w.length - from] = 0;
    }
  }
  return status;
}

void remember_given_address(const char* address) {
  // A null address forgets any earlier one, and given_website_address then returns null.
  address_remembered = address != nullptr;
  if (address) std::snprintf(remembered_address, sizeof remembered_address, "%s", address);
}

const char* given_website_address() { return address_remembered ? remembered_address : nullptr; }
