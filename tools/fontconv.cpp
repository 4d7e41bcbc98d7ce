// fontconv: converts free font sources into the suite's font files at build time.
//
//   fontconv softfonts OUT NAME=FILE.jhf[*] ...   stroke fonts from Hershey .jhf files
//   fontconv pixfonts  OUT FILE.psf[.gz][*] ...    bitmap fonts from PC console PSF fonts
//
// A trailing '*' marks the default font. Fonts are numbered 1, 2, ... in the order given.
//
// softfonts is an indexed record file of 80-column records with CR LF (random access):
//   1  "LAST ACCESS: " and the date-time text
//   2  the count record: the last index record and the highest record an entry may name
//   3… one index record per font, sorted by name: name, first record of its glyph data,
//      font number, and a final '*' on the default font's record
//   then "%GLYPHS", and per font a title record "%FONT <name> ..." followed by free-format
//   integers: total points, x scale, y scale, descender depth, then for the codes 32-126
//   the stroke count and per stroke the point count and the x y pairs.
// Glyph units: x / x scale is a fraction of the character width (0 the left edge of the
// cell), y / y scale a fraction of the character height above the base line (capitals
// reach 1, descenders go below 0).
//
// pixfonts is little-endian binary: an 8-byte header (font count, glyphs per font 96, two
// zero words), a 16-byte descriptor per font (rows above the base line, width, rows below,
// extra space, cell height, default flag, 32-bit offset of the glyphs), then per font 96
// glyphs for the codes 32-127 of ((width - 1) / 8 + 1) bytes a row, top row first. The
// glyph of 127 is a hatched block, the one drawn for every code without a glyph.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/endian.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace {

constexpr int RECORD = 80;

void fail(const std::string& message) {
    std::fprintf(stderr, "fontconv: %s\n", message.c_str());
}

bool read_whole(const std::string& path, std::vector<unsigned char>& out) {
    int h = plat_open(path.c_str(), PLAT_READ);
    if (h < 0) {
        fail("can't open " + path);
        return false;
    }
    out.clear();
    unsigned char buf[65536];
    for (;;) {
        long n = plat_read(h, buf, sizeof buf);
        if (n < 0) {
            plat_close(h);
            fail("can't read " + path);
            return false;
        }
        if (n == 0) break;
        out.insert(out.end(), buf, buf + n);
    }
    plat_close(h);
    return true;
}

// Unpacks gzip data in memory; plain data passes through unchanged.
bool gunzip(const std::vector<unsigned char>& in, std::vector<unsigned char>& out,
            const std::string& path) {
    if (in.size() < 2 || in[0] != 0x1f || in[1] != 0x8b) {
        out = in;
        return true;
    }
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) {
        fail("zlib can't start for " + path);
        return false;
    }
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    out.clear();
    unsigned char buf[65536];
    int rc;
    do {
        z.next_out = buf;
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            inflateEnd(&z);
            fail("bad compressed data in " + path);
            return false;
        }
        out.insert(out.end(), buf, buf + (sizeof buf - z.avail_out));
        if (out.size() > (64u << 20)) {
            inflateEnd(&z);
            fail("unpacked font too large: " + path);
            return false;
        }
    } while (rc != Z_STREAM_END);
    inflateEnd(&z);
    return true;
}

bool write_whole(const std::string& path, const std::string& bytes) {
    if (plat_replace_file(path.c_str(), bytes.data(), bytes.size()) != 0) {
        fail("can't write " + path);
        return false;
    }
    return true;
}

struct FontArg {
    std::string name;   // stroke fonts only
    std::string path;
    bool is_default = false;
};

// ---- Stroke fonts ----------------------------------------------------------------------

struct Stroke {
    std::vector<std::pair<int, int>> points;   // Hershey units, y downwards
};

struct HersheyGlyph {
    int left = 0, right = 0;
    std::vector<Stroke> strokes;
};

// A .jhf file: per glyph a 5-column number, a 3-column vertex count (the first vertex
// being the left and right bounds) and the vertices as character pairs offset from 'R';
// " R" lifts the pen. Long glyphs may continue on the next line.
bool parse_jhf(const std::vector<unsigned char>& data, const std::string& path,
               std::vector<HersheyGlyph>& glyphs) {
    std::string text;
    text.reserve(data.size());
    for (unsigned char c : data)
        if (c != '\n' && c != '\r') text.push_back(static_cast<char>(c));
    size_t i = 0;
    while (i < text.size() && glyphs.size() < 96) {
        if (text.size() - i < 8) break;
        int count = 0;
        for (size_t k = i + 5; k < i + 8; ++k) {
            char c = text[k];
            if (c == ' ') continue;
            if (c < '0' || c > '9') {
                fail("bad vertex count in " + path);
                return false;
            }
            count = count * 10 + (c - '0');
        }
        if (count < 1 || text.size() - (i + 8) < static_cast<size_t>(2 * count)) {
            fail("glyph data cut short in " + path);
            return false;
        }
        const char* v = text.data() + i + 8;
        HersheyGlyph g;
        g.left = v[0] - 'R';
        g.right = v[1] - 'R';
        Stroke current;
        for (int k = 1; k < count; ++k) {
            char a = v[2 * k], b = v[2 * k + 1];
            if (a == ' ' && b == 'R') {
                if (!current.points.empty()) g.strokes.push_back(current);
                current.points.clear();
                continue;
            }
            current.points.emplace_back(a - 'R', b - 'R');
        }
        if (!current.points.empty()) g.strokes.push_back(current);
        glyphs.push_back(std::move(g));
        i += 8 + 2 * static_cast<size_t>(count);
    }
    if (glyphs.size() < 95) {
        fail(path + " holds fewer than 95 glyphs");
        return false;
    }
    return true;
}

struct Bounds {
    int xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    bool any = false;
};

Bounds ink(const HersheyGlyph& g) {
    Bounds b;
    for (const Stroke& s : g.strokes)
        for (auto [x, y] : s.points) {
            if (!b.any) {
                b.xmin = b.xmax = x;
                b.ymin = b.ymax = y;
                b.any = true;
            }
            b.xmin = std::min(b.xmin, x);
            b.xmax = std::max(b.xmax, x);
            b.ymin = std::min(b.ymin, y);
            b.ymax = std::max(b.ymax, y);
        }
    return b;
}

// Writes blank-separated integers into 80-column records, a field never split.
class RecordWriter {
public:
    void text_record(const std::string& text) {
        flush();
        records_.push_back(text.substr(0, RECORD));
    }
    void integer(long v) {
        std::string field = std::to_string(v);
        size_t need = field.size() + (line_.empty() ? 0 : 1);
        if (line_.size() + need > RECORD) flush();
        if (!line_.empty()) line_.push_back(' ');
        line_ += field;
    }
    void flush() {
        if (!line_.empty()) records_.push_back(line_);
        line_.clear();
    }
    size_t count() const { return records_.size() + (line_.empty() ? 0 : 1); }
    std::vector<std::string>& records() {
        flush();
        return records_;
    }

private:
    std::vector<std::string> records_;
    std::string line_;
};

struct ConvertedStrokeFont {
    std::string name;
    int number = 0;
    bool is_default = false;
    std::vector<std::string> records;   // title record and data records
};

bool convert_stroke_font(const FontArg& arg, int number, ConvertedStrokeFont& out) {
    std::vector<unsigned char> data;
    if (!read_whole(arg.path, data)) return false;
    std::vector<HersheyGlyph> glyphs;
    if (!parse_jhf(data, arg.path, glyphs)) return false;

    // Cell: the capital H gives the base line and the capital height, the capital M the
    // width that maps onto the character width (wider glyphs reach a little beyond it).
    Bounds h = ink(glyphs['H' - 32]);
    Bounds m = ink(glyphs['M' - 32]);
    if (!h.any || !m.any || h.ymax <= h.ymin) {
        fail(arg.path + " has no usable H or M");
        return false;
    }
    int baseline = h.ymax;
    int y_scale = h.ymax - h.ymin;
    int x_scale = std::max(2, m.xmax - m.xmin);
    x_scale += x_scale & 1;
    int half = x_scale / 2;
    int centre = (m.xmin + m.xmax) / 2;

    long total = 0;
    int deepest = 0;
    for (int c = 32; c <= 126; ++c)
        for (const Stroke& s : glyphs[c - 32].strokes) {
            total += static_cast<long>(s.points.size());
            for (auto [x, y] : s.points) deepest = std::max(deepest, y - baseline);
        }

    RecordWriter w;
    w.text_record("%FONT " + arg.name + " converted from " + arg.path.substr(arg.path.rfind('/') + 1));
    w.integer(total);
    w.integer(x_scale);
    w.integer(y_scale);
    w.integer(deepest);
    for (int c = 32; c <= 126; ++c) {
        const HersheyGlyph& g = glyphs[c - 32];
        w.flush();   // each glyph starts a record of its own, for readability
        w.integer(static_cast<long>(g.strokes.size()));
        for (const Stroke& s : g.strokes) {
            w.integer(static_cast<long>(s.points.size()));
            for (auto [x, y] : s.points) {
                w.integer(x - centre + half);
                w.integer(baseline - y);
            }
        }
    }
    out.name = arg.name;
    out.number = number;
    out.is_default = arg.is_default;
    out.records = w.records();
    return true;
}

std::string date_time_now() {
    PlatDateTime t = plat_now();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d,%02d:%02d:%02d", t.year % 10000, t.month % 100,
                  t.day % 100, t.hour % 100, t.minute % 100, t.second % 100);
    return buf;
}

std::string pad_record(const std::string& r) {
    std::string s = r.substr(0, RECORD);
    s.resize(RECORD, ' ');
    return s + "\r\n";
}

int make_softfonts(const std::string& out, const std::vector<FontArg>& args) {
    std::vector<ConvertedStrokeFont> fonts;
    for (size_t i = 0; i < args.size(); ++i) {
        ConvertedStrokeFont f;
        if (!convert_stroke_font(args[i], static_cast<int>(i + 1), f)) return 1;
        fonts.push_back(std::move(f));
    }
    std::vector<size_t> order(fonts.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // The index is searched by signed character codes; names are plain ASCII.
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return fonts[a].name < fonts[b].name; });

    const long first_index = 3;
    const long last_index = first_index + static_cast<long>(fonts.size()) - 1;
    long next = last_index + 2;   // behind the "%GLYPHS" record
    std::vector<long> start(fonts.size());
    for (size_t i = 0; i < fonts.size(); ++i) {
        start[i] = next;
        next += static_cast<long>(fonts[i].records.size());
    }
    const long last_record = next - 1;

    std::string bytes;
    bytes += pad_record("LAST ACCESS: " + date_time_now());
    char buf[96];
    std::snprintf(buf, sizeof buf, "%6ld%6ld", last_index, last_record);
    bytes += pad_record(buf);
    for (size_t k : order) {
        std::snprintf(buf, sizeof buf, "%-16s%6ld%4d%s", fonts[k].name.c_str(), start[k],
                      fonts[k].number, fonts[k].is_default ? " *" : "");
        bytes += pad_record(buf);
    }
    bytes += pad_record("%GLYPHS");
    for (const ConvertedStrokeFont& f : fonts)
        for (const std::string& r : f.records) bytes += pad_record(r);
    return write_whole(out, bytes) ? 0 : 1;
}

// ---- Bitmap fonts ----------------------------------------------------------------------

struct PsfFont {
    int width = 0, height = 0, row_bytes = 0;
    std::vector<const unsigned char*> glyph_of_code;   // per code 0..127, or null
    std::vector<unsigned char> data;
};

// Decodes one UTF-8 sequence; returns the code point or -1, advancing p.
long utf8_next(const unsigned char*& p, const unsigned char* end) {
    unsigned c = *p++;
    if (c < 0x80) return c;
    int more = (c >= 0xF0) ? 3 : (c >= 0xE0) ? 2 : (c >= 0xC0) ? 1 : -1;
    if (more < 0) return -1;
    long cp = c & (0x3F >> more);
    for (int i = 0; i < more; ++i) {
        if (p >= end || (*p & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (*p++ & 0x3F);
    }
    return cp;
}

bool parse_psf(const std::string& path, PsfFont& f) {
    std::vector<unsigned char> raw;
    if (!read_whole(path, raw) || !gunzip(raw, f.data, path)) return false;
    const std::vector<unsigned char>& d = f.data;
    size_t glyph_start, count, bytes_per_glyph;
    bool has_table;
    bool utf8_table;
    if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
        int mode = d[2];
        f.width = 8;
        f.height = d[3];
        glyph_start = 4;
        count = (mode & 1) ? 512 : 256;
        bytes_per_glyph = static_cast<size_t>(f.height);
        has_table = (mode & 6) != 0;
        utf8_table = false;
    } else if (d.size() >= 32 && le_get32(d.data()) == 0x864ab572u) {
        glyph_start = le_get32(d.data() + 8);
        uint32_t flags = le_get32(d.data() + 12);
        count = le_get32(d.data() + 16);
        bytes_per_glyph = le_get32(d.data() + 20);
        f.height = static_cast<int>(le_get32(d.data() + 24));
        f.width = static_cast<int>(le_get32(d.data() + 28));
        has_table = (flags & 1) != 0;
        utf8_table = true;
    } else {
        fail(path + " is not a PSF font");
        return false;
    }
    if (f.width < 1 || f.width > 64 || f.height < 1 || f.height > 64 || count == 0 ||
        count > 65536) {
        fail(path + ": unusable font size");
        return false;
    }
    f.row_bytes = (f.width - 1) / 8 + 1;
    if (bytes_per_glyph != static_cast<size_t>(f.row_bytes * f.height) || glyph_start > d.size() ||
        (d.size() - glyph_start) / bytes_per_glyph < count) {
        fail(path + ": glyph table does not fit the file");
        return false;
    }
    f.glyph_of_code.assign(128, nullptr);
    auto glyph = [&](size_t i) { return d.data() + glyph_start + i * bytes_per_glyph; };
    if (!has_table) {
        for (size_t c = 0; c < 128 && c < count; ++c) f.glyph_of_code[c] = glyph(c);
        return true;
    }
    const unsigned char* p = d.data() + glyph_start + count * bytes_per_glyph;
    const unsigned char* end = d.data() + d.size();
    for (size_t i = 0; i < count && p < end; ++i) {
        bool in_sequence = false;
        for (;;) {
            if (utf8_table) {
                if (p >= end) break;
                if (*p == 0xFF) {
                    ++p;
                    break;
                }
                if (*p == 0xFE) {
                    in_sequence = true;
                    ++p;
                    continue;
                }
                long cp = utf8_next(p, end);
                if (!in_sequence && cp >= 0 && cp < 128 && !f.glyph_of_code[cp])
                    f.glyph_of_code[cp] = glyph(i);
            } else {
                if (end - p < 2) {
                    p = end;
                    break;
                }
                unsigned cp = le_get16(p);
                p += 2;
                if (cp == 0xFFFF) break;
                if (cp == 0xFFFE) {
                    in_sequence = true;
                    continue;
                }
                if (!in_sequence && cp < 128 && !f.glyph_of_code[cp]) f.glyph_of_code[cp] = glyph(i);
            }
        }
    }
    return true;
}

int make_pixfonts(const std::string& out, const std::vector<FontArg>& args) {
    std::vector<PsfFont> fonts(args.size());
    for (size_t i = 0; i < args.size(); ++i)
        if (!parse_psf(args[i].path, fonts[i])) return 1;

    std::string header, glyphs;
    le_append16(header, static_cast<unsigned>(fonts.size()));
    le_append16(header, 96);
    le_append16(header, 0);
    le_append16(header, 0);
    uint32_t offset = 8 + 16 * static_cast<uint32_t>(fonts.size());
    for (size_t i = 0; i < fonts.size(); ++i) {
        const PsfFont& f = fonts[i];
        // Base line: below the lowest inked row of the capital H.
        const unsigned char* h = f.glyph_of_code['H'];
        int above = f.height;
        if (h) {
            for (int r = f.height - 1; r >= 0; --r) {
                bool inked = false;
                for (int b = 0; b < f.row_bytes; ++b) inked |= h[r * f.row_bytes + b] != 0;
                if (inked) {
                    above = r + 1;
                    break;
                }
            }
        }
        int below = f.height - above;
        le_append16(header, static_cast<unsigned>(above));
        le_append16(header, static_cast<unsigned>(f.width));
        le_append16(header, static_cast<unsigned>(below));
        le_append16(header, 0);
        le_append16(header, static_cast<unsigned>(f.height));
        le_append16(header, args[i].is_default ? 1 : 0);
        le_append16(header, offset & 0xFFFF);
        le_append16(header, offset >> 16);

        size_t glyph_bytes = static_cast<size_t>(f.row_bytes * f.height);
        for (int c = 32; c <= 127; ++c) {
            if (c < 127 && f.glyph_of_code[c]) {
                glyphs.append(reinterpret_cast<const char*>(f.glyph_of_code[c]), glyph_bytes);
                continue;
            }
            // Hatched block: every other row inked across the cell.
            for (int r = 0; r < f.height; ++r)
                for (int b = 0; b < f.row_bytes; ++b) {
                    unsigned char v = 0;
                    if (r % 2 == 0) {
                        int bits = std::min(8, f.width - 8 * b);
                        v = static_cast<unsigned char>(0xFF << (8 - bits));
                    }
                    glyphs.push_back(static_cast<char>(v));
                }
        }
        offset += static_cast<uint32_t>(96 * glyph_bytes);
    }
    return write_whole(out, header + glyphs) ? 0 : 1;
}

FontArg parse_arg(const std::string& s, bool named) {
    FontArg a;
    std::string rest = s;
    if (!rest.empty() && rest.back() == '*') {
        a.is_default = true;
        rest.pop_back();
    }
    if (named) {
        size_t eq = rest.find('=');
        if (eq != std::string::npos) {
            a.name = rest.substr(0, eq);
            rest = rest.substr(eq + 1);
        }
    }
    a.path = rest;
    return a;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: fontconv softfonts OUT NAME=FILE.jhf[*] ...\n"
                     "       fontconv pixfonts OUT FILE.psf[.gz][*] ...\n");
        return 2;
    }
    std::string kind = argv[1];
    std::string out = argv[2];
    bool stroke = kind == "softfonts";
    if (!stroke && kind != "pixfonts") {
        fail("unknown kind " + kind);
        return 2;
    }
    std::vector<FontArg> args;
    for (int i = 3; i < argc; ++i) {
        FontArg a = parse_arg(argv[i], stroke);
        if (stroke) {
            bool good = !a.name.empty() && a.name.size() <= 16 && a.name.find(' ') == std::string::npos;
            if (!good) {
                fail("a stroke font needs NAME=FILE with a name of 1 to 16 characters: " +
                     std::string(argv[i]));
                return 2;
            }
        }
        args.push_back(a);
    }
    if (args.size() > 127) {
        fail("too many fonts");
        return 2;
    }
    return stroke ? make_softfonts(out, args) : make_pixfonts(out, args);
}
