// Stroke fonts and bitmap fonts: the font files, glyph loading, text layout and drawing.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "base/rfile.h"
#include "dialogue_support.h"
#include "graphics/fonts.h"
#include "graphics/gk.h"
#include "platform/raster/raster.h"

namespace {

std::string record(const std::string& text) {
    std::string r = text.substr(0, 80);
    r.resize(80, ' ');
    return r + "\r\n";
}

struct TestFont {
    std::string name;
    int number;
    bool is_default;
    std::string data;   // integers after the title record
};

// Glyph data with every glyph empty except the given ones (code -> strokes text).
std::string glyph_data(int total, int xs, int ys, const std::vector<std::pair<int, std::string>>& glyphs) {
    std::string s = std::to_string(total) + " " + std::to_string(xs) + " " + std::to_string(ys) + " 0\n";
    for (int c = 32; c <= 126; ++c) {
        std::string g = "0";
        for (const auto& [code, strokes] : glyphs)
            if (code == c) g = strokes;
        s += g + "\n";
    }
    return s;
}

// An indexed softfonts file: access record, count record, index by name, '%', glyph data.
std::string softfonts(std::vector<TestFont> fonts) {
    std::vector<std::vector<std::string>> data;
    for (const TestFont& f : fonts) {
        std::vector<std::string> recs{"%FONT " + f.name};
        size_t start = 0, nl;
        while ((nl = f.data.find('\n', start)) != std::string::npos) {
            recs.push_back(f.data.substr(start, nl - start));
            start = nl + 1;
        }
        data.push_back(recs);
    }
    int last_index = 2 + static_cast<int>(fonts.size());
    int next = last_index + 2;
    std::vector<int> first;
    for (const auto& d : data) {
        first.push_back(next);
        next += static_cast<int>(d.size());
    }
    std::string s = record("LAST ACCESS: 1991-10-08,13:53:39");
    s += record("  " + std::to_string(last_index) + "  " + std::to_string(next - 1));
    std::vector<size_t> order(fonts.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return fonts[a].name < fonts[b].name; });
    for (size_t i : order)
        s += record(fonts[i].name + " " + std::to_string(first[i]) + " " + std::to_string(fonts[i].number) +
                    (fonts[i].is_default ? " *" : ""));
    s += record("%GLYPHS");
    for (const auto& d : data)
        for (const std::string& r : d) s += record(r);
    return s;
}

// 'L' of three points in a cell 5 wide and 10 high: (0, 1), (0, 0), (1, 0).
const std::string kL = "1 3 0 10 0 0 5 0";
// 'L' as a single bar: (1, 1), (1, 0).
const std::string kBar = "1 2 5 10 5 0";

std::vector<TestFont> three_fonts(bool star_on_b) {
    return {{"A", 1, false, glyph_data(2, 5, 10, {{'L', kBar}})},
            {"B", 2, star_on_b, glyph_data(3, 5, 10, {{'L', kL}})},
            {"C", 3, false, glyph_data(3, 5, 10, {{'L', kL}})}};
}

struct LocalFonts : dlgtest::Kernel {
    explicit LocalFonts(const std::string& file_bytes) {
        testutil::write_file(dir.file("soft"), file_bytes);
        testutil::write_file(dir.file("cae.lgn"), "%LOGICAL NAMES\nsoftfonts soft\n%&\n");
    }
};

TEST(StrokeFonts, TheMarkedFontIsTheDefaultElseTheFirst) {
    {
        LocalFonts f(softfonts(three_fonts(true)));
        ASSERT_EQ(gk_open_stroke_fonts(), 1);
        EXPECT_EQ(gk_state().font, 2);
        ASSERT_NE(font_current(), nullptr);
        EXPECT_STREQ(font_current()->name, "B");
        EXPECT_EQ(ring_count(gk_state().fonts), 3);
    }
    {
        LocalFonts f(softfonts(three_fonts(false)));
        ASSERT_EQ(gk_open_stroke_fonts(), 1);
        EXPECT_EQ(gk_state().font, 1);
        EXPECT_STREQ(font_current()->name, "A");
    }
}

TEST(StrokeFonts, GlyphsAreReadOnceAndUnknownNamesChangeNothing) {
    LocalFonts f(softfonts(three_fonts(true)));
    ASSERT_EQ(gk_open_stroke_fonts(), 1);
    gk_select_font(1);
    EXPECT_EQ(gk_state().font, 1);
    std::remove(f.dir.file("soft").c_str());
    // Both loaded fonts come back without the file; the unloaded one cannot.
    gk_select_font(2);
    EXPECT_EQ(gk_state().font, 2);
    gk_select_font(1);
    EXPECT_EQ(gk_state().font, 1);
    gk_select_font(3);
    EXPECT_EQ(gk_state().font, 1);
    gk_load_font("NOSUCH");
    EXPECT_EQ(gk_state().font, 1);
    gk_select_font(9);
    EXPECT_EQ(gk_state().font, 1);
}

TEST(StrokeFonts, DamagedOrMissingFontFileIsRefused) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    Case cases[] = {
        {"stroke longer than the total", softfonts({{"A", 1, true, glyph_data(2, 5, 10, {{'L', kL}})}})},
        {"zero scale", softfonts({{"A", 1, true, glyph_data(3, 0, 10, {{'L', kL}})}})},
        {"data cut short", softfonts({{"A", 1, true, "3 5 10 0\n0\n0\n"}})},
        {"no font in the directory", record("LAST ACCESS: x") + record(" 2 3") + record("%GLYPHS")},
        {"empty file", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalFonts f(c.bytes);
        EXPECT_EQ(gk_open_stroke_fonts(), 0);
        EXPECT_EQ(font_current(), nullptr);
    }
    LocalFonts none("");
    std::remove(none.dir.file("soft").c_str());
    EXPECT_EQ(gk_open_stroke_fonts(), 0);
    // Opening a workstation then fails with GKS002 in the error log.
    char terminal[8] = "MO";
    GkOpenArgs args{"", 1.0, rf_new_sequential("p.gks")};
    EXPECT_EQ(gk_open_workstation(terminal, &args), 0);
    gk_close_workstation("MO");
    EXPECT_NE(testutil::read_file(none.dir.file("cae.err")).find("GKS002  Can't load font description."),
              std::string::npos);
}

struct Collected {
    std::vector<std::vector<float>> strokes;
};

void collect(const float* xy, int n, void* context) {
    static_cast<Collected*>(context)->strokes.emplace_back(xy, xy + 2 * n);
}

TEST(StrokeFonts, TextLaysOutGlyphsAlongItsDirection) {
    LocalFonts f(softfonts(three_fonts(true)));
    ASSERT_EQ(gk_open_stroke_fonts(), 1);
    const StrokeFont* b = font_current();
    // Width 10, height 20, spacing 5: each character moves the pen on by 15.
    Collected c;
    font_stroke_text(b, 100, 200, "LL\n", 3, 10, 20, 5, 0, collect, &c);
    ASSERT_EQ(c.strokes.size(), 3u);
    EXPECT_EQ(c.strokes[0], (std::vector<float>{100, 220, 100, 200, 110, 200}));
    EXPECT_EQ(c.strokes[1], (std::vector<float>{115, 220, 115, 200, 125, 200}));
    // A line feed has no glyph: the hatched block fills its cell from (130, 200).
    EXPECT_EQ(c.strokes[2], (std::vector<float>{130, 200, 140, 200, 130, 204, 140, 204, 130, 208, 140, 208,
                                                130, 212, 140, 212, 130, 216, 140, 216, 130, 220, 140, 220}));
    // At 90 degrees the text runs upwards: x along the text becomes y, y becomes -x.
    Collected up;
    font_stroke_text(b, 100, 200, "LL", 2, 10, 20, 5, 90, collect, &up);
    ASSERT_EQ(up.strokes.size(), 2u);
    EXPECT_EQ(up.strokes[0], (std::vector<float>{80, 200, 100, 200, 100, 210}));
    EXPECT_EQ(up.strokes[1], (std::vector<float>{80, 215, 100, 215, 100, 225}));
    // Codes outside 32-126 and an empty glyph (the blank) draw no glyph of the font.
    Collected other;
    font_stroke_text(b, 0, 0, " \x7f\xe9", 3, 10, 20, 0, 0, collect, &other);
    ASSERT_EQ(other.strokes.size(), 2u);
    EXPECT_EQ(other.strokes[0][0], 10);
    EXPECT_EQ(other.strokes[1][0], 20);
}

TEST(StrokeFonts, InstalledSimplexTextLandsOnTheComputedPixels) {
    // The capital I of futural.jhf is one stroke from (0, -12) to (0, 9) in a glyph whose M
    // spans x -8..8: converted it stands at half the character width, from the base line to
    // the capital height.
    dlgtest::Display d;
    const StrokeFont* font = font_current();
    ASSERT_NE(font, nullptr);
    EXPECT_STREQ(font->name, "SIMPLEX");
    StrokeGlyph g = font_glyph(font, 'I');
    ASSERT_EQ(g.strokes, 1);
    ASSERT_EQ(g.counts[0], 2);
    EXPECT_FLOAT_EQ(g.points[0], 0.5f);
    EXPECT_FLOAT_EQ(g.points[1], 1.0f);
    EXPECT_FLOAT_EQ(g.points[2], 0.5f);
    EXPECT_FLOAT_EQ(g.points[3], 0.0f);

    // World = device pixels: window 0..1023 x 0..767 on the whole screen (0..1 x 0..0.75).
    const float window[4] = {0, 0, 1023, 767}, viewport[4] = {0, 0, 1, 0.75f};
    gk_set_window(1, window);
    gk_set_viewport(1, viewport);
    gk_select_transformation(1);
    gk_set_text_precision(1);
    gk_set_text_colour(1);
    gk_set_text_size(42, 1.0, 0, 0);
    // Device width 42 x 0.5454545 x (1023 / (767 / 0.75)) = 22.92: the stroke at x 511.46.
    gk_text(500, 300, "I");
    for (int y = 301; y <= 341; ++y) EXPECT_EQ(d.pixel(511, y), 1) << y;
    EXPECT_EQ(d.pixel(511, 298), 0);
    EXPECT_EQ(d.pixel(511, 344), 0);
    EXPECT_EQ(d.pixel(509, 320), 0);
    EXPECT_EQ(d.pixel(513, 320), 0);
}

TEST(StrokeFonts, RedrawnTextsKeepTheirFonts) {
    dlgtest::Display d;
    const float window[4] = {0, 0, 1023, 767}, viewport[4] = {0, 0, 1, 0.75f};
    gk_set_window(1, window);
    gk_set_viewport(1, viewport);
    gk_select_transformation(1);
    gk_set_text_precision(1);
    gk_set_text_colour(1);
    gk_create_segment(60);
    gk_select_font(2);
    gk_set_text_size(40, 1.0, 4, 0);
    gk_text(100, 300, "Wide");
    gk_select_font(4);
    gk_set_text_size(40, 1.0, 4, 0);
    gk_text(100, 200, "Script");
    gk_close_segment();
    gk_select_font(1);
    std::vector<uint8_t> drawn(ras_framebuffer(), ras_framebuffer() + 1024 * 768);
    gk_set_visibility(60, 0);
    gk_set_visibility(60, 1);
    std::vector<uint8_t> redrawn(ras_framebuffer(), ras_framebuffer() + 1024 * 768);
    EXPECT_TRUE(drawn == redrawn) << "the redraw used the fonts the texts were made with";
}

TEST(BitmapFonts, InstalledDirectoryAndDefault) {
    dlgtest::Display d;
    PixFontState& p = pixfont_state();
    ASSERT_EQ(p.count, 6);
    EXPECT_EQ(p.default_font, 2);
    // Terminus 8x16: twelve rows down to the base line, four below.
    EXPECT_EQ(p.fonts[2].above, 12);
    EXPECT_EQ(p.fonts[2].width, 8);
    EXPECT_EQ(p.fonts[2].below, 4);
    EXPECT_EQ(pixfont_choose(0), 2);
    EXPECT_EQ(pixfont_choose(14), 1);
    EXPECT_EQ(pixfont_choose(100), 5);
}

TEST(BitmapFonts, CodesWithoutGlyphDrawTheBlock) {
    dlgtest::Display d;
    const uint8_t* block = pixfont_glyph(2, 127);
    ASSERT_NE(block, nullptr);
    // The block: every other row inked across the cell.
    for (int r = 0; r < 16; ++r) EXPECT_EQ(block[r], r % 2 == 0 ? 0xFF : 0x00) << r;
    for (int code : {0, 10, 31, 128, 200, 255, -56, 100000}) EXPECT_EQ(pixfont_glyph(2, code), block) << code;
    EXPECT_NE(pixfont_glyph(2, 'A'), block);
    // A byte above 127 in a text (a negative char) draws the block, not memory before the table.
    ras_set_colour(1);
    pixfont_draw(2, 100, 100, "\xC8", 1, 0);
    pixfont_draw(2, 200, 100, "\x7f", 1, 0);
    for (int y = 96; y <= 111; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(d.pixel(100 + x, y), d.pixel(200 + x, y)) << x << "," << y;
    // Base line at y 100: the top row (inked) is 11 rows above it.
    EXPECT_EQ(d.pixel(100, 111), 1);
    EXPECT_EQ(d.pixel(100, 110), 0);
}

TEST(BitmapFonts, MissingOrShortFileIsReported) {
    dlgtest::Kernel k;
    testutil::write_file(k.dir.file("cae.lgn"), "%LOGICAL NAMES\npixfonts pix\n%&\n");
    EXPECT_EQ(gk_read_pixfonts(), 0);
    // A directory that names glyphs beyond the end of the file.
    std::string bad("\x01\x00\x00\x00\x00\x00\x00\x00" "\x0c\x00\x08\x00\x04\x00\x00\x00\x10\x00\x01\x00\x18\x00\x00\x00", 24);
    testutil::write_file(k.dir.file("pix"), bad);
    EXPECT_EQ(gk_read_pixfonts(), 0);
    testutil::write_file(k.dir.file("pix"), "\x01");
    EXPECT_EQ(gk_read_pixfonts(), 0);
    std::string log = testutil::read_file(k.dir.file("cae.err"));
    EXPECT_NE(log.find("Can't open pix\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Can't read pixfonts from pix\r\n"), std::string::npos) << log;
    // The same directory with its glyphs present is read.
    bad += std::string(96 * 16, '\0');
    testutil::write_file(k.dir.file("pix"), bad);
    EXPECT_EQ(gk_read_pixfonts(), 1);
    EXPECT_EQ(pixfont_state().default_font, 0);
}

}  // namespace

namespace {

TEST(TextPath, QuarterTurnsGiveIntegerSineAndCosine) {
    struct Case {
        int32_t code;
        int32_t sine, cosine;
    } cases[] = {{0, 0, 1}, {1, 1, 0}, {2, 0, -1}, {3, -1, 0}};
    for (const Case& c : cases) {
        int32_t s = 77, co = 77;
        gk_text_path_vectors(c.code, &s, &co);
        EXPECT_EQ(s, c.sine) << c.code;
        EXPECT_EQ(co, c.cosine) << c.code;
    }
    // Any other code leaves the results as they were.
    for (int32_t code : {-1, 4, 90, 270, INT32_MIN}) {
        int32_t s = 5, co = -6;
        gk_text_path_vectors(code, &s, &co);
        EXPECT_EQ(s, 5) << code;
        EXPECT_EQ(co, -6) << code;
    }
}

}  // namespace
