// The laser plotter's PCL output: a rasterised picture sent to the printer port as a page of
// raster rows, optionally compressed with PackBits (PCL compression method 2).
//
// Page: the start sequence, the sheet format's own start sequence, one transfer per bitmap
// row from the first to the last, the end sequence. A row transfer is ESC "*b" <count> "W"
// and the row's bytes; with compaction ESC "*b2m" <count> "W" and the row's PackBits
// encoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/bfile.h"
#include "manufacturing/laserplot/lp_raster.h"
#include "manufacturing/laserplot/lp_settings.h"

// PackBits encoding of one row: a run of 2..128 equal bytes as the count byte 1 - n and the
// byte, other bytes as literals of 1..128 (count byte n - 1, then the bytes). Returns the
// encoded length; out must hold lp_packbits_bound(n) bytes.
size_t lp_packbits(const uint8_t* row, size_t n, uint8_t* out);
// The longest encoding of n bytes. Runs of two cost as much as the bytes, so single bytes
// between them make literals of one (two bytes for one): the worst case is near 4n / 3, not
// the n + ceil(n / 128) of an encoder that keeps short runs in its literals.
size_t lp_packbits_bound(size_t n);

enum LpSendResult {
    LP_SEND_DONE,
    LP_SEND_ABANDONED,         // a write failed and the user declined to try again
};

// Where a page goes: the port and the console that asks about failed writes.
struct LpPrinter {
    int port;                  // port number (platform/ports.h)
    std::string port_name;
    BufferedFile* in;
    BufferedFile* out;
};

// Sends bytes through port_write. When fewer are taken than given, asks "\nWrite failure to
// port <name>, try again?"; an answer beginning 'Y' (or 'y') sends the rest again, any other
// answer (or the end of input) gives up.
LpSendResult lp_send(LpPrinter& printer, const void* bytes, size_t count);

// Sends the page of a bitmap: start sequence, the format's start sequence, the rows (the
// ruler shown again with progress dots), the end sequence.
LpSendResult lp_print_page(LpPrinter& printer, const LpBitmap& bitmap, const LaserSettings& settings,
                           const PlotSheetFormat* format);
