/*
 * Ties the executable's payload resource to the shared state and checks that its archive yields a
 * readable first entry.
 */
#include "core/payload_resource.h"

#include "archive/archive_walk.h"
#include "core/installer_state.h"
#include "core/names.h"

bool lock_payload_resource(HMODULE module) {
  // Cleared first, so any failure below leaves payload null and its size 0.
  release_payload_resource();
  HRSRC found = FindResourceA(module, payload_name, payload_type);
  if (!found) return false;
  HGLOBAL loaded = LoadResource(module, found);
  const DWORD size = SizeofResource(module, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data || size == 0) return false;
  state.payload = static_cast<const unsigned char*>(data);
  state.payload_size = size;
  return true;
}

void release_payload_resource() {
  state.payload = nullptr;
  state.payload_size = 0;
}

bool payload_is_usable() {
  archive_walk walk;
  // Requires a header that parses, a nonzero entry count and a first entry that reads whole.
  if (!state.payload || !begin_walk(byte_span{state.payload, state.payload_size}, &walk) ||
      walk.count == 0)
    return false;
  archive_entry first;
  return next_entry(&walk, &first) == entry_status::ok;
}
