// PCL raster decoder: pages of raster rows, and their images as PBM, PNG or TIFF.

#include "tools/pcl_decode.h"

#include <algorithm>
#include <cstdio>

#include "base/endian.h"
#include "platform/ascii.h"
#include "platform/files.h"
#include "platform/raster/raster.h"

// Dots are packed most significant bit first: dot x sits in byte x/8 under mask 0x80 >> (x % 8),
// so x = 10 reads byte 1 with mask 0x20. A row or byte past the data reads as unset, which lets
// rows of different lengths be read to one common width.
bool PclPage::bit(size_t row, size_t x) const {
    if (row >= rows.size()) return false;
    const std::vector<uint8_t>& bytes = rows[row];
    return x / 8 < bytes.size() && (bytes[x / 8] & (0x80 >> (x % 8))) != 0;
}

// The page width in bytes is the longest row, and it is 0 for a page without rows; each writer
// pads shorter rows with zero bytes up to this width.
size_t PclPage::width_bytes() const {
    size_t w = 0;
    for (const auto& r : rows) w = std::max(w, r.size());
    return w;
}

// Each header byte is read as signed. Values 0..127 copy the next count+1 bytes as they are,
// -1..-127 repeat the next byte 1-count times (-3 gives 4 copies), and -128 is skipped. On
// failure, out keeps whatever was appended before the bad run.
bool pcl_unpackbits(const uint8_t* data, size_t n, std::vector<uint8_t>* out) {
    size_t i = 0;
    while (i < n) {
        int count = static_cast<int8_t>(data[i++]);
        if (count >= 0) {
            size_t length = static_cast<size_t>(count) + 1;
            if (i + length > n) return false;
            out->insert(out->end(), data + i, data + i + length);
            i += length;
        } else if (count != -128) {
            if (i >= n) return false;
            out->insert(out->end(), static_cast<size_t>(1 - count), data[i++]);
        }
        // -128 is no operation.
    }
    return true;
}

namespace {

// One forward pass over data with the cursor i. page collects rows until a form feed, a reset or
// the end of data. compression persists across form feeds and is cleared only by a reset.
struct Decoder {
    const uint8_t* data;
    size_t n;
    size_t i = 0;
    std::vector<PclPage>* pages;
    std::string* error;
    PclPage page;
    int compression = 0;

    // A page without rows is dropped. The resolution is carried into the next page because ESC *t
    // R is usually sent once, while rows, packed and all_packbits start afresh.
    void end_page() {
        if (!page.rows.empty()) pages->push_back(page);
        int dpi = page.dpi;
        page = PclPage{};
        page.dpi = dpi;
    }

    // The position reported is the cursor after the bytes already consumed, not the start of the
    // sequence.
    bool fail(const std::string& message) {
        *error = message + " at byte " + std::to_string(i);
        return false;
    }

    // One value of a parameterised sequence: sign, digits, fraction.
    long value() {
        // No digits gives 0, and a fraction is read past but ignored, so "2.5" yields 2.
        bool negative = false;
        if (i < n && (data[i] == '+' || data[i] == '-')) negative = data[i++] == '-';
        long v = 0;
        while (i < n && data[i] >= '0' && data[i] <= '9') {
            // Digits stop accumulating at 100000000 so the value cannot overflow long; the
            // remaining digits are still consumed.
            if (v < 100000000) v = v * 10 + (data[i] - '0');
            ++i;
        }
        if (i < n && data[i] == '.') {
            ++i;
            while (i < n && data[i] >= '0' && data[i] <= '9') ++i;
        }
        return negative ? -v : v;
    }

    bool transfer(long count) {
        // Since i never exceeds n, n - i cannot underflow; a negative count or one past the
        // remaining bytes is refused before any row is stored.
        if (count < 0 || static_cast<size_t>(count) > n - i) return fail("raster data cut off");
        std::vector<uint8_t> row;
        const uint8_t* at = data + i;
        if (compression == 0) {
            row.assign(at, at + count);
        } else if (compression == 2) {
            if (!pcl_unpackbits(at, static_cast<size_t>(count), &row)) return fail("PackBits data cut off");
        } else {
            return fail("compression mode " + std::to_string(compression) + " is not supported");
        }
        // One row in any other mode makes the page ineligible for PackBits TIFF output.
        if (compression != 2) page.all_packbits = false;
        // packed and rows stay index-aligned, one entry per transfer, because tiff_bytes pairs
        // them by index.
        page.packed.emplace_back(at, at + count);
        page.rows.push_back(std::move(row));
        i += static_cast<size_t>(count);
        return true;
    }

    // After ESC and a family character comes a group character, then value/parameter pairs. A
    // lowercase parameter ('`'..'~') continues a combined sequence and an uppercase one ('@'..'^')
    // ends it, with uppercase lowered by 32 for the checks. ESC *b2m40W sets mode 2 with 'm',
    // continues, then transfers 40 bytes on 'W'.
    bool parameterised(uint8_t family) {
        if (i >= n) return fail("escape sequence cut off");
        uint8_t group = data[i++];
        for (;;) {
            long v = value();
            if (i >= n) return fail("escape sequence cut off");
            uint8_t p = data[i++];
            bool last = p >= '@' && p <= '^';
            uint8_t lower = last ? static_cast<uint8_t>(p + 32) : p;
            if (family == '*' && group == 'b' && lower == 'm') compression = static_cast<int>(v);
            if (family == '*' && group == 't' && lower == 'r') page.dpi = static_cast<int>(v);
            // The raster bytes follow the 'W' directly, so transfer reads from the cursor just
            // past it.
            if (family == '*' && group == 'b' && lower == 'w' && !transfer(v)) return false;
            // Any other character is consumed and also ends the sequence.
            if (last || !(p >= '`' && p <= '~')) return true;
        }
    }

    // A form feed (12) ends a page and other bytes outside escapes are skipped. An escape whose
    // next character is not '!'..'/' or 'E' consumes only that character. ESC E ends the page and
    // resets compression but keeps the resolution.
    bool run() {
        while (i < n) {
            uint8_t c = data[i++];
            if (c == 12) {
                end_page();
                continue;
            }
            if (c != 27) continue;
            if (i >= n) return fail("escape sequence cut off");
            uint8_t family = data[i++];
            if (family >= '!' && family <= '/') {
                if (!parameterised(family)) return false;
            } else if (family == 'E') {
                end_page();
                compression = 0;
            }
        }
        end_page();
        return true;
    }
};

// A little-endian TIFF with one strip holding every row.

std::vector<uint8_t> tiff_bytes(const PclPage& page, size_t width_bytes) {
    // PackBits rows are copied as sent only when every row was mode 2 and decodes to exactly
    // width_bytes; otherwise the rows are zero-padded and stored uncompressed.
    bool same_length = true;
    for (const auto& r : page.rows) same_length &= r.size() == width_bytes;
    bool packbits = page.all_packbits && same_length;
    std::vector<uint8_t> strip;
    for (size_t k = 0; k < page.rows.size(); ++k) {
        if (packbits) {
            strip.insert(strip.end(), page.packed[k].begin(), page.packed[k].end());
        } else {
            std::vector<uint8_t> row = page.rows[k];
            row.resize(width_bytes, 0);
            strip.insert(strip.end(), row.begin(), row.end());
        }
    }
    // Layout: an 8-byte header, then the directory at offset 8 with a 2-byte count, 11 entries of
    // 12 bytes and a 4-byte next offset. The resolution rational is at 8+2+132+4 = 146 and takes 8
    // bytes, so the strip starts at 154.
    const unsigned entries = 11;
    const unsigned long ifd = 8;
    const unsigned long resolution = ifd + 2 + 12 * entries + 4;
    const unsigned long strip_at = resolution + 8;
    std::vector<uint8_t> b = {'I', 'I', 42, 0};
    le_append32(b, ifd);
    le_append16(b, entries);
    // A SHORT (type 3) value is left-justified in the 4-byte field with zero padding; LONG values
    // and the RATIONAL offset fill all 4 bytes.
    auto entry = [&b](unsigned tag, unsigned type, unsigned long count, unsigned long value) {
        le_append16(b, tag);
        le_append16(b, type);
        le_append32(b, count);
        if (type == 3) {
            le_append16(b, static_cast<unsigned>(value));
            le_append16(b, 0);
        } else {
            le_append32(b, value);
        }
    };
    // The width counts padding bits as dots, since it is width_bytes * 8.
    entry(256, 4, 1, width_bytes * 8);                 // image width
    entry(257, 4, 1, page.rows.size());                // image length
    entry(258, 3, 1, 1);                               // bits per sample
    entry(259, 3, 1, packbits ? 32773 : 1);            // compression
    entry(262, 3, 1, 0);                               // white is zero
    entry(273, 4, 1, strip_at);                        // strip offset
    entry(278, 4, 1, page.rows.size());                // rows per strip
    entry(279, 4, 1, strip.size());                    // strip byte count
    // Both resolution tags point to the same rational, dpi/1.
    entry(282, 5, 1, resolution);                      // x resolution
    entry(283, 5, 1, resolution);                      // y resolution
    entry(296, 3, 1, 2);                               // in inches
    le_append32(b, 0);                                       // no further directory
    // A page that never set a resolution is written as 72 dpi.
    le_append32(b, static_cast<unsigned long>(page.dpi > 0 ? page.dpi : 72));
    le_append32(b, 1);
    b.insert(b.end(), strip.begin(), strip.end());
    return b;
}

// The text from the last dot, lowercased; a path without a dot gives "", which is refused as an
// unknown extension.
std::string lower_extension(const std::string& path) {
    size_t dot = path.rfind('.');
    std::string e = dot == std::string::npos ? "" : path.substr(dot);
    return ascii_lower_copy(e);
}

}  // namespace

// pages is appended to, not cleared, and pages ended before a failure stay in it.
bool pcl_decode(const uint8_t* data, size_t n, std::vector<PclPage>* pages, std::string* error) {
    Decoder d{data, n, 0, pages, error, PclPage{}, 0};
    return d.run();
}

bool pcl_write_image(const PclPage& page, const std::string& path, std::string* error) {
    size_t wb = page.width_bytes();
    size_t height = page.rows.size();
    if (wb == 0 || height == 0) {
        *error = "the page has no raster rows";
        return false;
    }
    // Copies padded to the page width serve PBM and PNG; the TIFF branch works from page itself.
    std::vector<std::vector<uint8_t>> rows;
    for (const auto& r : page.rows) {
        rows.push_back(r);
        rows.back().resize(wb, 0);
    }
    std::string ext = lower_extension(path);
    std::vector<uint8_t> bytes;
    if (ext == ".pbm") {
        // P4 stores 1 as black, with rows packed most significant bit first, so padded PCL rows go
        // in unchanged.
        std::string head = "P4\n" + std::to_string(wb * 8) + " " + std::to_string(height) + "\n";
        bytes.assign(head.begin(), head.end());
        for (const auto& r : rows) bytes.insert(bytes.end(), r.begin(), r.end());
    } else if (ext == ".tif" || ext == ".tiff") {
        bytes = tiff_bytes(page, wb);
    } else if (ext == ".png") {
        // PNG grey: 1 is white, so the printed dots are turned round.
        std::vector<const uint8_t*> pointers;
        for (auto& r : rows) {
            for (uint8_t& v : r) v = static_cast<uint8_t>(~v);
            pointers.push_back(r.data());
        }
        if (!ras_write_png_image(path.c_str(), static_cast<int>(wb * 8), static_cast<int>(height), RAS_PNG_GREY1,
                                 pointers.data())) {
            *error = "can't write " + path;
            return false;
        }
        return true;
    } else {
        *error = "the output name must end in .pbm, .png or .tif";
        return false;
    }
    // Only PBM and TIFF reach this point; the PNG is written by the raster library itself.
    if (plat_replace_file(path.c_str(), bytes.data(), bytes.size()) != 0) {
        *error = "can't write " + path;
        return false;
    }
    return true;
}
