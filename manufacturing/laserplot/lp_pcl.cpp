// The laser plotter's PCL output: PackBits rows and the page sent to the port.

#include "manufacturing/laserplot/lp_pcl.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "base/port.h"
#include "base/text.h"
#include "utilities/console/text_dialogue.h"

// Each step looks at the bytes equal to row[i]: two or more (up to 128) become a run, otherwise a
// literal grows until a pair of equal bytes or 128 bytes. Example: AA AA AA 01 02 03 03 gives FE
// AA, 01 01 02, FF 03, seven bytes for seven.
size_t lp_packbits(const uint8_t* row, size_t n, uint8_t* out) {
    size_t i = 0, o = 0;
    while (i < n) {
        size_t run = 1;
        while (i + run < n && run < 128 && row[i + run] == row[i]) ++run;
        if (run >= 2) {
            // The count byte is one minus the run length as a signed byte: a run of 2 gives 0xFF,
            // a run of 128 gives 0x81.
            out[o++] = static_cast<uint8_t>(1 - static_cast<int>(run));
            out[o++] = row[i];
            i += run;
            continue;
        }
        // A literal up to the next pair of equal bytes.
        size_t length = 1;
        // The literal stops just before two equal bytes so that they start a run on the next pass;
        // a lone last byte stays in the literal.
        while (i + length < n && length < 128 && !(i + length + 1 < n && row[i + length] == row[i + length + 1]))
            ++length;
        out[o++] = static_cast<uint8_t>(length - 1);
        std::memcpy(out + o, row + i, length);
        o += length;
        i += length;
    }
    return o;
}

// Example: n = 300 gives 300 + 100 + 3 + 1 = 404 bytes.
size_t lp_packbits_bound(size_t n) {
    // Each literal costs one byte more than it holds; literals are at least one byte apart
    // from a run of two, and at most 128 long.
    return n + (n + 2) / 3 + (n + 127) / 128 + 1;
}

// Pieces are capped at 0x40000000 bytes so each count fits port_write's int32_t. A negative return
// counts as nothing taken, and the pointer has already moved past what was taken, so a yes resends
// only the rest.
LpSendResult lp_send(LpPrinter& p, const void* bytes, size_t count) {
    const uint8_t* at = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        int32_t piece = count > 0x40000000 ? 0x40000000 : static_cast<int32_t>(count);
        int32_t sent = port_write(p.port, at, piece);
        if (sent < 0) sent = 0;
        at += sent;
        count -= static_cast<size_t>(sent);
        if (sent == piece) continue;
        std::string question = "\nWrite failure to port " + p.port_name + ", try again?";
        char answer[TXD_LINE_BUFFER];
        if (!txd_read_line(answer, sizeof answer, question.c_str(), TEXT_TRIM_BOTH, p.in, p.out)) return LP_SEND_ABANDONED;
        if (text_upper_char(answer[0]) != 'Y') return LP_SEND_ABANDONED;
    }
    return LP_SEND_DONE;
}

// Rows are packed into one buffer and written with as few lp_send calls as fit; an abandoned send
// stops the page at once, and the end sequence is then not sent.
LpSendResult lp_print_page(LpPrinter& p, const LpBitmap& bitmap, const LaserSettings& s, const PlotSheetFormat* format) {
    if (lp_send(p, s.init.data(), s.init.size()) != LP_SEND_DONE) return LP_SEND_ABANDONED;
    if (format && !format->init.empty() && lp_send(p, format->init.data(), format->init.size()) != LP_SEND_DONE)
        return LP_SEND_ABANDONED;
    txt_puts(p.out, "\n");
    lp_show_ruler(p.out);
    size_t n = static_cast<size_t>(bitmap.row_bytes);
    constexpr size_t COMMAND_MAX = 32;
    // One row in its worst form and its command fit; rows are collected until the next
    // would not.
    std::vector<uint8_t> buffer(COMMAND_MAX + lp_packbits_bound(n));
    // Holds one row's PackBits encoding, sized to the bound so that lp_packbits cannot write past
    // it; it goes unused without compaction.
    std::vector<uint8_t> packed(lp_packbits_bound(n));
    size_t used = 0;
    int shown = 0;
    for (int32_t row = 0; row < bitmap.height; ++row) {
        const uint8_t* data = bitmap.bits + static_cast<size_t>(row) * n;
        size_t length = n;
        if (s.compact) {
            length = lp_packbits(data, n, packed.data());
            data = packed.data();
        }
        char command[COMMAND_MAX];
        // The count in the command is the number of bytes that follow: the packed length with
        // compaction, otherwise row_bytes.
        int c = std::snprintf(command, sizeof command, s.compact ? "\033*b2m%zuW" : "\033*b%zuW", length);
        size_t need = static_cast<size_t>(c) + length;
        // Flushing before a row that would not fit leaves an empty buffer, and an empty buffer
        // always has room for one row and its command.
        if (used + need > buffer.size()) {
            if (lp_send(p, buffer.data(), used) != LP_SEND_DONE) return LP_SEND_ABANDONED;
            used = 0;
        }
        std::memcpy(buffer.data() + used, command, static_cast<size_t>(c));
        std::memcpy(buffer.data() + used + c, data, length);
        used += need;
        // Dots follow the rows: with 1096 rows, row 21 gives 22 x 50 / 1096 = 1, so the first dot
        // appears after 22 rows and the fiftieth after the last row.
        int due = static_cast<int>((static_cast<int64_t>(row) + 1) * LP_RULER_COLUMNS / bitmap.height);
        while (shown < due) {
            txt_puts(p.out, ".");
            ++shown;
        }
    }
    // Rows still in the buffer go out before the end sequence.
    if (used > 0 && lp_send(p, buffer.data(), used) != LP_SEND_DONE) return LP_SEND_ABANDONED;
    txt_puts(p.out, "\n");
    return lp_send(p, s.finish.data(), s.finish.size());
}
