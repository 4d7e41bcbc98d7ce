// Kernel state, the workstation descriptions and the life cycle of kernel and workstations.
#include <cstdio>
#include <cstring>

#include "base/elog.h"
#include "base/mem.h"
#include "graphics/gk.h"
#include "graphics/gk_display.h"
#include "platform/console.h"
#include "platform/files.h"

namespace {

// The single kernel state, which gk_state hands out by reference.
KernelState g_kernel;

// The picture-file workstation: its writers are installed by the picture-file module.
WorkstationDescription make_picture_description() {
    WorkstationDescription ws{};
    std::strcpy(ws.name, "MO");
    // An opened terminal type is cut to name_capacity characters. compare_length is used when a
    // lookup passes a negative length.
    ws.name_capacity = 2;
    ws.window[2] = 1.0f;
    ws.window[3] = 1.0f;
    ws.viewport[2] = 1.0f;
    ws.viewport[3] = 1.0f;
    ws.scale_x = ws.scale_y = 1.0f;
    ws.char_height = ws.char_width = ws.char_spacing = -999.0f;
    ws.capabilities = 0;
    ws.compare_length = 2;
    return ws;
}

// Built at static initialisation, and rebuilt the same way by gk_reset_for_tests.
WorkstationDescription g_picture = make_picture_description();

// Disposes of every entry, then the head node, and nulls the pointer so the next open makes a new
// ring.
void free_colours(WorkstationDescription* ws) {
    if (!ws->colours) return;
    ring_clear(ws->colours, RING_DISPOSE);
    RingNode* head = ws->colours;
    mem_dispose(head);
    ws->colours = nullptr;
}

// Frees the four point arrays and the image, then unlinks the item from its ring before freeing
// it.
void free_echo_item(EchoItem* item) {
    mem_dispose(item->world_x);
    mem_dispose(item->world_y);
    mem_dispose(item->device_x);
    mem_dispose(item->device_y);
    mem_dispose(item->image);
    ring_unlink(item);
    mem_dispose(item);
}

void free_ring_head(RingNode*& head) {
    if (!head) return;
    mem_dispose(head);
    head = nullptr;
}

// Destroys and reconstructs the state in place, so every member is back at its default. Then it
// sets the starting attributes that are not zero.
void reset_state() {
    g_kernel.~KernelState();
    new (&g_kernel) KernelState();
    g_kernel.description_count = 2;
    g_kernel.linetype = 1;
    g_kernel.linewidth = 1.0f;
    g_kernel.line_colour = 1;
    g_kernel.fill_colour = 1;
    g_kernel.text_colour = 1;
    g_kernel.drawing_mode = 1;
    g_kernel.char_height = 0.01;
    g_kernel.width_factor = 1.0;
    g_kernel.transformation_counter = 999;
}

// Runs reset_state during static initialisation. g_kernel is defined earlier in this file, so it
// is already constructed by then.
struct KernelInit {
    KernelInit() { reset_state(); }
} g_kernel_init;

}  // namespace

KernelState& gk_state() { return g_kernel; }
WorkstationDescription* gk_picture_description() { return &g_picture; }

// Closes the display workstation if it is active or current, and closes the kernel if it is open.
// Then it frees both colour rings and rebuilds both descriptions and the state.
void gk_reset_for_tests() {
    if (g_kernel.state != GK_CLOSED) {
        WorkstationDescription* d = gk_display_description();
        if (d->active || g_kernel.current == d) gk_close_workstation(d->name);
        gk_close_kernel();
    }
    free_colours(gk_display_description());
    free_colours(&g_picture);
    gk_display_reset_for_tests();
    g_picture = make_picture_description();
    reset_state();
}

// Returns 1 at once if the kernel is already open. On a failed allocation it returns 0 with the
// state still closed, keeping the rings already made. Transformation 0 is created and made
// current.
int gk_open_kernel() {
    if (g_kernel.state != GK_CLOSED) return 1;
    g_kernel.transformations = ring_new();
    g_kernel.fonts = ring_new();
    g_kernel.segments = ring_new();
    g_kernel.echoes = ring_new();
    if (!g_kernel.transformations || !g_kernel.fonts || !g_kernel.segments || !g_kernel.echoes) return 0;
    NormalisationTransformation* t0 = gk_find_transformation(0, 1);
    if (!t0) return 0;
    g_kernel.current_transformation = t0;
    Segment* def = mem_new<Segment>();
    if (!def) return 0;
    // The default segment holds primitives made outside any segment. Its bounds are set to the
    // viewport when a workstation opens.
    def->number = -2;
    def->flags = SEG_VISIBLE | SEG_HOLDS_PRIMITIVES;
    std::memcpy(def->bounds, g_kernel.clip_box, sizeof def->bounds);
    g_kernel.default_segment = def;
    g_kernel.state = GK_OPEN;
    return 1;
}

// Segments, echoes and transformations are emptied, and the font side frees its fonts, before any
// ring head is freed. This way no head is disposed of while it still holds nodes.
void gk_close_kernel() {
    if (!g_kernel.journal_name.empty()) {
        plat_remove(g_kernel.journal_name.c_str());
        g_kernel.journal_name.clear();
    }
    g_kernel.state = GK_CLOSED;
    if (g_kernel.segments) {
        while (Segment* s = ring_first_as<Segment>(g_kernel.segments)) {
            gk_free_segment_lists(s);
            ring_unlink(s);
            mem_dispose(s);
        }
    }
    if (g_kernel.echoes) {
        while (EchoItem* e = ring_first_as<EchoItem>(g_kernel.echoes)) free_echo_item(e);
    }
    if (g_kernel.transformations) ring_clear(g_kernel.transformations, RING_DISPOSE);
    // The fonts own their names and glyph tables: the side that read them frees them.
    if (g_kernel.font_hooks.close_stroke_fonts) g_kernel.font_hooks.close_stroke_fonts();
    free_ring_head(g_kernel.transformations);
    free_ring_head(g_kernel.fonts);
    free_ring_head(g_kernel.segments);
    free_ring_head(g_kernel.echoes);
    mem_dispose(g_kernel.default_segment);
    g_kernel.current_transformation = nullptr;
    g_kernel.open_segment = nullptr;
}

// Looks at the display first, then the picture file. GK_WHOLE_NAME asks for an exact match, a
// negative length uses each description's compare_length, and any other length compares that many
// characters.
WorkstationDescription* gk_find_workstation(const char* name, int length) {
    WorkstationDescription* all[2] = {gk_display_description(), &g_picture};
    for (WorkstationDescription* ws : all) {
        if (length == GK_WHOLE_NAME) {
            if (std::strcmp(ws->name, name) == 0) return ws;
        } else {
            size_t n = length < 0 ? ws->compare_length : static_cast<size_t>(length);
            if (std::strncmp(ws->name, name, n) == 0) return ws;
        }
    }
    return nullptr;
}

// Makes the workstation current and marks the state GK_WS_OPEN before the device's open is called.
// If that open fails, 0 is returned with the state left as it is. On success, the clip box, the
// default bounds and the default segment take the workstation viewport, and the fonts are loaded.
int gk_open_workstation(char* terminal_type, const GkOpenArgs* args) {
    WorkstationDescription* ws = gk_find_workstation(terminal_type, GK_COMPARE_LENGTH);
    if (!ws) {
        char message[160];
        std::snprintf(message, sizeof message, "\nGKS001 Unrecognized terminal type (%s).\n", terminal_type);
        plat_console_puts(message);
        return 0;
    }
    // The name buffer takes the terminal type, cut to what it holds.
    if (std::strlen(terminal_type) > ws->name_capacity) terminal_type[ws->name_capacity] = '\0';
    std::memset(ws->name, 0, sizeof ws->name);
    std::memcpy(ws->name, terminal_type, std::strlen(terminal_type));
    g_kernel.current = ws;
    g_kernel.state = GK_WS_OPEN;
    if (!ws->colours) ws->colours = ring_new();
    GkOpenArgs none{};
    if (ws->ops.open && !ws->ops.open(terminal_type, args ? args : &none)) return 0;
    std::memcpy(g_kernel.clip_box, ws->viewport, sizeof g_kernel.clip_box);
    std::memcpy(g_kernel.default_bounds, ws->viewport, sizeof g_kernel.default_bounds);
    if (g_kernel.default_segment) std::memcpy(g_kernel.default_segment->bounds, ws->viewport, sizeof ws->viewport);
    if (g_kernel.font_hooks.open_stroke_fonts && !g_kernel.font_hooks.open_stroke_fonts()) {
        elog_write("GKS002  Can't load font description.");
        return 0;
    }
    return 1;
}

void gk_close_workstation(const char* name) {
    WorkstationDescription* ws = gk_find_workstation(name, GK_WHOLE_NAME);
    if (!ws) return;
    // The state drops to GK_OPEN whatever else is open or active.
    g_kernel.state = GK_OPEN;
    ws->active = 0;
    if (ws->ops.close) ws->ops.close();
}

// Makes the workstation current and raises the state to at least GK_WS_ACTIVE. Then the
// transformation and clipping are recomputed for it.
void gk_activate_workstation(const char* name) {
    WorkstationDescription* ws = gk_find_workstation(name, GK_WHOLE_NAME);
    if (!ws) return;
    ws->active = 1;
    g_kernel.current = ws;
    if (g_kernel.state < GK_WS_ACTIVE) g_kernel.state = GK_WS_ACTIVE;
    gk_compute_transformation();
    gk_apply_clipping();
    std::memcpy(g_kernel.default_bounds, ws->viewport, sizeof g_kernel.default_bounds);
}

void gk_deactivate_workstation(const char* name) {
    WorkstationDescription* ws = gk_find_workstation(name, GK_WHOLE_NAME);
    if (!ws) return;
    ws->active = 0;
    if (g_kernel.state == GK_WS_ACTIVE) g_kernel.state = GK_WS_OPEN;
}

ColourEntry* gk_find_colour(WorkstationDescription* ws, int index) {
    if (!ws || !ws->colours) return nullptr;
    for (ColourEntry* e = ring_first_as<ColourEntry>(ws->colours); e; e = ring_first_as<ColourEntry>(e))
        if (e->index == index) return e;
    return nullptr;
}

// Creates the entry if it is missing and always stores the values. They are passed to the device
// only when blue is not negative. The index is kept in 16 bits.
void gk_set_colour_representation(const char* workstation, int index, double red, double green, double blue) {
    WorkstationDescription* ws = gk_find_workstation(workstation, GK_WHOLE_NAME);
    if (!ws) return;
    if (!ws->colours) ws->colours = ring_new();
    if (!ws->colours) return;
    ColourEntry* e = gk_find_colour(ws, index);
    if (!e) {
        e = mem_new<ColourEntry>();
        if (!e) return;
        e->index = static_cast<int16_t>(index);
        ring_insert_before(e, ws->colours);
    }
    e->red = static_cast<float>(red);
    e->green = static_cast<float>(green);
    e->blue = static_cast<float>(blue);
    if (blue >= 0 && ws->ops.set_colour_representation) ws->ops.set_colour_representation(index, red, green, blue);
}

// Splits the low three capability bits of the current workstation into separate flags. Each flag
// is 0 when no workstation is current.
void gk_inquire_capabilities(uint8_t* bit0, uint8_t* bit1, uint8_t* bit2) {
    uint8_t caps = g_kernel.current ? g_kernel.current->capabilities : 0;
    if (bit0) *bit0 = caps & 1;
    if (bit1) *bit1 = (caps >> 1) & 1;
    if (bit2) *bit2 = (caps >> 2) & 1;
}

void gk_set_redraw_hook(GkRedrawHook hook) { g_kernel.redraw_hook = hook; }
void gk_set_wait_hook(GkWaitHook hook) { g_kernel.wait_hook = hook; }

// Used by the input module to drop echo items.
void gk_free_echo_item(EchoItem* item) { free_echo_item(item); }
