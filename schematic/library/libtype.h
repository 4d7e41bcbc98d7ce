// Reading a component type from a library: its ".lib" entry found by name or by alias, and
// the func parts that a ".pin" entry's pin list falls into.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "schematic/library/libcodec.h"
#include "schematic/library/libfiles.h"

// Where a type's ".lib" entry begins: the entry keyed by the name, or else the first entry (in
// file order) whose alias list holds the name, in which case *alias is set. 0 when neither
// exists or the file's head is bad. entry receives the decoded entry when asked for; an entry
// that does not decode counts as absent.
int32_t lib_find_type_entry(const LibImage& lib, const std::string& name, bool* alias = nullptr,
                            LibTypeEntry* entry = nullptr);

// The pins of each func part of a ".pin" entry, as indexes into entry.pins: the file lists the
// negatively numbered pins of every part first, in part order (|negative| of each), then the
// others (|positive| of each). Parts whose pins run past the list get what is there.
std::vector<std::vector<int32_t>> lib_func_part_pins(const LibPinTypeEntry& entry);
