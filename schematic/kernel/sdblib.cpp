// Conversion of texts and polylines between drawing records and design-library entries.
#include "schematic/kernel/sdblib.h"

#include <cmath>

// Copies each field as it stands, with no checks; t must not be null.
LibText sdb_text_to_lib(const Text* t) {
    LibText r;
    r.x = t->x;
    r.y = t->y;
    r.height = t->height;
    r.width = t->width;
    r.spacing = t->spacing;
    r.flags = t->flags;
    r.orientation = t->orientation;
    r.carried = t->carried;
    r.text = t->string;
    return r;
}

LibPolyline sdb_polyline_to_lib(const Polyline* p) {
    LibPolyline r;
    r.line_type = p->line_type;
    r.width = p->width;
    r.xy = p->points;
    // An odd count drops the last coordinate so the entry holds whole x,y pairs, e.g. five floats
    // become four (two points); sdb_polyline_from_lib refuses an odd count.
    if (r.xy.size() % 2) r.xy.pop_back();
    return r;
}

Text* sdb_text_from_lib(const LibText& r) {
    for (float v : {r.x, r.y, r.height, r.width, r.spacing})
        if (!std::isfinite(v)) return nullptr;
    // These ranges guard the narrowing casts to uint8_t and int16_t below.
    if (r.flags < 0 || r.flags > 255 || r.carried < INT16_MIN || r.carried > INT16_MAX) return nullptr;
    Text* t = sdb_new_text(r.x, r.y, r.height, r.width);
    if (!t) return nullptr;
    t->spacing = r.spacing;
    t->flags = static_cast<uint8_t>(r.flags);
    // The remainder keeps the sign: 450 gives 90, but -90 stays -90 when passed to
    // sdb_normal_orientation.
    t->orientation = sdb_normal_orientation(r.orientation % 360);
    t->carried = static_cast<int16_t>(r.carried);
    t->string = r.text;
    return t;
}

Polyline* sdb_polyline_from_lib(const LibPolyline& r) {
    if (r.line_type < 0 || r.line_type > 255 || !std::isfinite(r.width) || r.xy.size() % 2) return nullptr;
    for (float v : r.xy)
        if (!std::isfinite(v)) return nullptr;
    return sdb_new_polyline(r.line_type, r.width, r.xy.data(), static_cast<int>(r.xy.size()));
}
