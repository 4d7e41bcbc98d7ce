// Texts and polylines of the drawing database as the design-library codec holds them, both
// ways: the writer turns records into codec entries, the readers of pages, symbols and sheet
// formats turn entries back into records.
#pragma once

#include "schematic/kernel/sdb.h"
#include "schematic/library/libcodec.h"

LibText sdb_text_to_lib(const Text* text);
LibPolyline sdb_polyline_to_lib(const Polyline* polyline);

// A new Text record (unlinked) of a codec text, or null when the entry cannot be held: a
// coordinate or size that is not finite, flags outside 0..255, a carried value outside 16
// bits, or memory that ran out. The orientation is brought into 0..359.
Text* sdb_text_from_lib(const LibText& text);
// A new Polyline record (unlinked), or null for a line type outside 0..255, a width or a
// point that is not finite, or an odd number of coordinates.
Polyline* sdb_polyline_from_lib(const LibPolyline& polyline);
