// A small decoder of PCL raster output, so that what the laser plotter printed can be looked
// at: the raster rows of each page (ESC "*b" <n> "W" transfers, uncompressed or PackBits
// under ESC "*b2m"), the resolution (ESC "*t" <n> "R"), pages ended by a form feed or a reset.
// Other escape sequences are passed over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PclPage {
    std::vector<std::vector<uint8_t>> rows;    // decoded rows as sent (lengths may differ)
    std::vector<std::vector<uint8_t>> packed;  // the rows' data as sent (for TIFF output)
    bool all_packbits = true;                  // every row was sent with compression 2
    int dpi = 0;                               // the last resolution set (0: none)
    size_t width_bytes() const;                // the longest row
    bool bit(size_t row, size_t x) const;      // dot x of a row is set (false beyond the row)
};

// Decodes PackBits data into out (appended). False when a count runs past the data.
bool pcl_unpackbits(const uint8_t* data, size_t n, std::vector<uint8_t>* out);

// Decodes a PCL byte stream into pages (a page with no rows is not kept). False with a
// message for a cut-off escape sequence or data transfer or an unknown compression mode.
bool pcl_decode(const uint8_t* data, size_t n, std::vector<PclPage>* pages, std::string* error);

// The page as a PBM (P4), a 1-bit PNG, or a TIFF (PackBits as sent when every row was
// PackBits-compressed and of one length, else uncompressed), by the name's extension
// (".pbm", ".png", ".tif"/".tiff"). False with a message on failure.
bool pcl_write_image(const PclPage& page, const std::string& path, std::string* error);
