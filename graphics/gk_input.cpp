// Locator input, echo items, the cursor position readout, saved screen areas and the
// journal seam.
#include <cstdio>
#include <cstring>

#include "base/mem.h"
#include "base/text.h"
#include "graphics/gk.h"
#include "platform/clock.h"

// Defined with the kernel state: frees the item's point arrays and image, unlinks it from the echo
// ring and frees it.
void gk_free_echo_item(EchoItem* item);

namespace {

KernelState& K() { return gk_state(); }
WorkstationOps* ops() { return K().current ? &K().current->ops : nullptr; }

// Makes transformation n current for a conversion; restore() puts the previous one back
// with the workstation's text sizes, which selecting resets.
struct TemporaryTransformation {
    NormalisationTransformation* saved;
    // Holds the char height, width and spacing, in that order, as they were when the object was
    // built.
    float sizes[3] = {0, 0, 0};
    // Callers in this file first check that transformation n exists. Inside the block, conversions
    // use n, and the workstation's text sizes are copied first so the destructor can put them
    // back.
    explicit TemporaryTransformation(int n) : saved(K().current_transformation) {
        if (WorkstationDescription* ws = K().current) {
            sizes[0] = ws->char_height;
            sizes[1] = ws->char_width;
            sizes[2] = ws->char_spacing;
        }
        K().current_transformation = gk_find_transformation(n, 0);
        gk_compute_transformation();
    }
    // Runs when the enclosing block ends, so a conversion inside the block sees transformation n
    // and all code after it sees the previous one again.
    ~TemporaryTransformation() {
        K().current_transformation = saved;
        gk_compute_transformation();
        if (WorkstationDescription* ws = K().current) {
            ws->char_height = sizes[0];
            ws->char_width = sizes[1];
            ws->char_spacing = sizes[2];
        }
    }
};

// Allocates at least one float, so a count of zero still yields a block. With a null src, as for
// the device arrays, the contents stay as mem_alloc returns them.
float* copy_floats(const float* src, int n) {
    float* p = static_cast<float*>(mem_alloc(sizeof(float) * (n > 0 ? n : 1)));
    if (p && src) std::memcpy(p, src, sizeof(float) * n);
    return p;
}

// Polyline points are only multiplied by wd_ax and wd_ay. A rubber-band anchor goes through the
// full world-to-device transform of the current transformation. Segment echoes have nothing to
// compute.
void compute_echo_device(EchoItem* e) {
    KernelState& k = K();
    if (e->kind == ECHO_POLYLINE) {
        for (int i = 0; i < e->count; ++i) {
            e->device_x[i] = static_cast<float>(e->world_x[i] * k.wd_ax);
            e->device_y[i] = static_cast<float>(e->world_y[i] * k.wd_ay);
        }
    } else if (e->kind == ECHO_RUBBER_BAND) {
        gk_transform_point(&e->anchor_device[0], &e->anchor_device[1], e->anchor_world[0], e->anchor_world[1], GK_WORLD_TO_DEVICE);
    }
}

// Walks the echo ring backwards from its head. Items are added at the end, so the most recently
// added item of that kind is found first. Returns null when none is left.
EchoItem* last_echo(int kind) {
    for (EchoItem* e = ring_last_as<EchoItem>(K().echoes); e; e = ring_last_as<EchoItem>(e))
        if (e->kind == kind) return e;
    return nullptr;
}

// Device point -> (transformation, world point) by the viewport input priority.
void locate(float dx, float dy, int* t, double* x, double* y) {
    KernelState& k = K();
    WorkstationDescription* ws = k.current;
    double nx = dx, ny = dy;
    if (ws) {
        nx = (dx - ws->viewport[0]) / ws->scale_x + ws->window[0];
        ny = (dy - ws->viewport[1]) / ws->scale_y + ws->window[1];
    }
    *t = 0;
    *x = nx;
    *y = ny;
    for (auto* tr = ring_first_as<NormalisationTransformation>(k.transformations); tr;
         tr = ring_first_as<NormalisationTransformation>(tr)) {
        // Edges count as inside, so a point on a shared border goes to the transformation met
        // first.
        if (nx >= tr->viewport[0] && nx <= tr->viewport[2] && ny >= tr->viewport[1] && ny <= tr->viewport[3]) {
            *t = tr->number;
            if (tr->number != 0) {
                *x = (nx - tr->viewport[0]) / tr->scale_x + tr->window[0];
                *y = (ny - tr->viewport[1]) / tr->scale_y + tr->window[1];
            }
            return;
        }
    }
}

// A pause replayed from the journal: held to an hour, and a key ends it early (the key is
// taken, so that it does not stand for an input of the work being rebuilt). The pause
// goes through the platform's sleep, which an open display serves.
constexpr double kMaxReplayDelaySeconds = 3600;
// The slice length bounds how long a pressed key waits before it ends the pause.
constexpr int64_t kReplayDelaySliceMs = 100;

// Returns at once for zero, negative or NaN seconds, because the negated test is false for NaN
// too. Example: 2.5 seconds becomes 2500 ms, slept as 25 slices of 100 ms, with the keyboard
// checked before each slice.
void replay_delay(double seconds) {
    if (!(seconds > 0)) return;
    if (seconds > kMaxReplayDelaySeconds) seconds = kMaxReplayDelaySeconds;
    // In whole milliseconds of the single-precision value, as the journal keeps it.
    int64_t left = static_cast<int64_t>(static_cast<float>(seconds) * 1000.0);
    WorkstationOps* o = ops();
    while (left > 0) {
        if (gk_key_pressed()) {
            if (o && o->read_key) o->read_key();
            return;
        }
        int64_t slice = left < kReplayDelaySliceMs ? left : kReplayDelaySliceMs;
        plat_sleep_ms(slice);
        left -= slice;
    }
}

}  // namespace

// Returns the key that ended the request (low 8 bits), or 0 on cancel or when the workstation has
// no locator. On entry, t, x, y give a start position for the cursor if t names an existing
// transformation. On return they hold the located transformation and world point. A 'D' key
// records a delay in the journal and asks again. During replay, stored inputs are served until the
// journal gives none, and then input is taken live.
int gk_request_locator(int* t, double* x, double* y) {
    KernelState& k = K();
    for (;;) {
        // Replay: the journal gives the input.
        if (k.journal_mode == GK_JOURNAL_REPLAY) {
            int rt = 0, rkey = 0;
            double rx = 0, ry = 0;
            if (k.journal.replay_locator && k.journal.replay_locator(&rt, &rkey, &rx, &ry)) {
                // A record with transformation -1 and key 'D' is a delay, and rx holds its
                // seconds.
                if (rt == -1 && rkey == 'D') {
                    replay_delay(rx);
                    continue;
                }
                *t = rt;
                *x = rx;
                *y = ry;
                return rkey & 0xFF;
            }
            // From here on input comes live, and the inputs that follow are recorded.
            k.journal_mode = GK_JOURNAL_LIVE;
        }
        WorkstationOps* o = ops();
        if (!o || !o->request_locator) return 0;
        int result_t = 0, key = 0;
        double rx = 0, ry = 0;
        bool got = false;
        while (!got) {
            // The start position of the cursor, in device coordinates.
            int has_start = 0;
            float sx = 0, sy = 0;
            // A negative t, or one that is not found, leaves the cursor where the workstation has
            // it.
            if (*t >= 0 && gk_find_transformation(*t, 0)) {
                TemporaryTransformation tmp(*t);
                gk_transform_point(&sx, &sy, *x, *y, GK_WORLD_TO_DEVICE);
                has_start = 1;
            }
            *t = 0;
            for (;;) {
                float dx = sx, dy = sy;
                // The wait hook gets 1 before each device request and 0 after it.
                if (k.wait_hook) k.wait_hook(1);
                key = o->request_locator(has_start, &dx, &dy);
                if (k.wait_hook) k.wait_hook(0);
                // Any key at or below GK_LOCATOR_CANCELLED returns 0. By then t has been set to 0,
                // and x, y are unchanged.
                if (key <= GK_LOCATOR_CANCELLED) return 0;
                // The start position is used only for the first request of a round. Later requests
                // leave the cursor where it is.
                has_start = 0;
                // 'D' asks for a delay only while recording live. In other modes it is located
                // like any other key.
                if (key == 'D' && k.journal_mode == GK_JOURNAL_LIVE) {
                    // The mode is SUSPENDED only while the answer is read, and is then set back to
                    // LIVE.
                    k.journal_mode = GK_JOURNAL_SUSPENDED;
                    char answer[81] = "";
                    if (k.dialogue.read_line)
                        k.dialogue.read_line(answer, sizeof answer, "\nDelay (seconds) = ", TEXT_TRIM_BOTH);
                    k.journal_mode = GK_JOURNAL_LIVE;
                    double seconds = 0;
                    // An empty or unparsable answer breaks out to the outer loop, which makes a
                    // new request. Since t is now 0, the start position is taken through
                    // transformation 0.
                    if (answer[0] == '\0' ||
                        text_parse_real(answer, {.form = TEXT_FORM_SCANF, .tail = TEXT_TAIL_ANY, .size = TEXT_REAL_FLOAT,
                                                 .finite = false},
                                        &seconds) != TEXT_NUMBER_OK)
                        break;  // ask again
                    // The delay is passed on as t = -1, key 'D' and x = the number of seconds.
                    result_t = -1;
                    rx = seconds;
                    ry = 0;
                    got = true;
                    break;
                }
                // Only a pick scrolls the dialogue window; a key typed while the cursor rests over it
                // (a Y or N for a question shown there) is an input like any other.
                const bool pick = key == '1' || key == '2' || key == '3';
                // Continuing makes a new request without a start position.
                if (pick && k.dialogue.hit_test && k.dialogue.hit_test(dx, dy)) continue;
                locate(dx, dy, &result_t, &rx, &ry);
                got = true;
                break;
            }
        }
        // Only live inputs are recorded, delays included. A replayed input returns earlier and is
        // not recorded again.
        if (k.journal_mode == GK_JOURNAL_LIVE && k.journal.record_locator)
            k.journal.record_locator(result_t, key, rx, ry);
        // Once recorded, a delay is not returned to the caller and is not slept. The outer loop
        // starts over with t already 0.
        if (result_t == -1 && key == 'D') continue;
        *t = result_t;
        *x = rx;
        *y = ry;
        return key & 0xFF;
    }
}

// With on = 0, only the most recent polyline echo is removed, and the hook is told while the item
// still exists. Otherwise the n world points are copied into the item.
void gk_echo_polyline(int on, int n, const float* x, const float* y) {
    KernelState& k = K();
    if (!k.echoes) return;
    WorkstationOps* o = ops();
    if (!on) {
        EchoItem* e = last_echo(ECHO_POLYLINE);
        if (!e) return;
        if (o && o->echo_polyline_hook) o->echo_polyline_hook(0, e);
        gk_free_echo_item(e);
        return;
    }
    // The item counts its points in 16 bits.
    if (n < 1 || n > 32767 || !x || !y) return;
    EchoItem* e = mem_new<EchoItem>();
    if (!e) return;
    e->kind = ECHO_POLYLINE;
    // Keeps the number of the current transformation so that gk_update_echo_items recomputes this
    // item when that transformation changes.
    e->transformation = k.current_transformation ? k.current_transformation->number : 0;
    e->count = static_cast<int16_t>(n);
    e->world_x = copy_floats(x, n);
    e->world_y = copy_floats(y, n);
    e->device_x = copy_floats(nullptr, n);
    e->device_y = copy_floats(nullptr, n);
    // If any allocation failed, the whole item is dropped before it joins the ring.
    if (!e->world_x || !e->world_y || !e->device_x || !e->device_y) {
        gk_free_echo_item(e);
        return;
    }
    compute_echo_device(e);
    // Inserting before the head puts the item at the end of the ring, where last_echo finds it
    // first.
    ring_insert_before(e, k.echoes);
    if (o && o->echo_polyline_hook) o->echo_polyline_hook(1, e);
}

// The anchor is kept in single precision. Turning the echo off removes only the most recent rubber
// band.
void gk_echo_rubber_band(int on, double x, double y) {
    KernelState& k = K();
    if (!k.echoes) return;
    WorkstationOps* o = ops();
    if (!on) {
        EchoItem* e = last_echo(ECHO_RUBBER_BAND);
        if (!e) return;
        if (o && o->echo_rubber_band_hook) o->echo_rubber_band_hook(0, e);
        gk_free_echo_item(e);
        return;
    }
    EchoItem* e = mem_new<EchoItem>();
    if (!e) return;
    e->kind = ECHO_RUBBER_BAND;
    e->transformation = k.current_transformation ? k.current_transformation->number : 0;
    e->anchor_world[0] = static_cast<float>(x);
    e->anchor_world[1] = static_cast<float>(y);
    compute_echo_device(e);
    ring_insert_before(e, k.echoes);
    if (o && o->echo_rubber_band_hook) o->echo_rubber_band_hook(1, e);
}

// n = 0 removes every segment echo, newest first. A nonzero n that names no segment is ignored.
// The item points at the segment and makes no copy of it.
void gk_echo_segment(int n) {
    KernelState& k = K();
    if (!k.echoes) return;
    WorkstationOps* o = ops();
    if (n == 0) {
        while (EchoItem* e = last_echo(ECHO_SEGMENT)) {
            if (o && o->echo_segment) o->echo_segment(e, 0);
            gk_free_echo_item(e);
        }
        return;
    }
    Segment* s = gk_find_segment(n);
    if (!s) return;
    EchoItem* e = mem_new<EchoItem>();
    if (!e) return;
    e->kind = ECHO_SEGMENT;
    e->transformation = k.current_transformation ? k.current_transformation->number : 0;
    e->segment = s;
    ring_insert_before(e, k.echoes);
    if (o && o->echo_segment) o->echo_segment(e, 1);
}

// Recomputes device coordinates only for echoes made under transformation n. The others keep
// theirs.
void gk_update_echo_items(int n) {
    KernelState& k = K();
    if (!k.echoes) return;
    for (EchoItem* e = ring_first_as<EchoItem>(k.echoes); e; e = ring_first_as<EchoItem>(e))
        if (e->transformation == n) compute_echo_device(e);
}

// Modes 1 to 3 convert world points of transformation t into device points before handing them to
// the workstation. Mode 1 converts both points and the steps, mode 2 only the first point, mode 3
// only the second. Mode 0 turns the readout off with zeroed values. A mode outside 0 to 3, or an
// unknown t, does nothing.
void gk_set_position_readout(int mode, int t, int decimals, const float* points, const float* steps) {
    KernelState& k = K();
    WorkstationOps* o = ops();
    if (!o || !o->set_readout) return;
    float p[4] = {0, 0, 0, 0}, st[2] = {0, 0};
    if (mode == 0) {
        o->set_readout(0, t, decimals, p, st);
        return;
    }
    NormalisationTransformation* tr = gk_find_transformation(t, 0);
    if (!tr || mode < 0 || mode > 3) return;
    {
        TemporaryTransformation tmp(t);
        // The given values are copied first, so a point that the mode leaves out reaches the
        // workstation unchanged.
        if (points) std::memcpy(p, points, sizeof p);
        if (mode == 1 || mode == 2) gk_transform_point(&p[0], &p[1], points[0], points[1], GK_WORLD_TO_DEVICE);
        if (mode == 1 || mode == 3) gk_transform_point(&p[2], &p[3], points[2], points[3], GK_WORLD_TO_DEVICE);
        // Each positive step is scaled to pixels: by the transformation's scale unless t is 0,
        // then by the workstation's scale. Example: a step of 0.1, a scale of 2 and a workstation
        // scale of 400 give 80. Zero or negative steps pass unchanged.
        if (mode == 1 && steps) {
            WorkstationDescription* ws = k.current;
            for (int i = 0; i < 2; ++i) {
                st[i] = steps[i];
                if (st[i] > 0) {
                    double s = st[i];
                    if (t != 0) s *= (i == 0 ? tr->scale_x : tr->scale_y);
                    if (ws) s *= (i == 0 ? ws->scale_x : ws->scale_y);
                    st[i] = static_cast<float>(s);
                }
            }
        }
    }
    o->set_readout(mode, t, decimals, p, st);
}

// Reverses gk_set_position_readout. Points go back through the workstation mapping and then
// through transformation t's, and steps are divided by the same scales. With mode 0, an unknown t
// or no current workstation, the values come back as the workstation gave them.
void gk_inquire_position_readout(int* mode, int* t, int* decimals, float* points, float* steps) {
    KernelState& k = K();
    WorkstationOps* o = ops();
    if (!o || !o->inquire_readout) return;
    o->inquire_readout(mode, t, decimals, points, steps);
    NormalisationTransformation* tr = gk_find_transformation(*t, 0);
    WorkstationDescription* ws = k.current;
    if (!tr || !ws || *mode == 0) return;
    // Device -> world of the readout's transformation.
    auto back = [&](float* px, float* py) {
        double nx = (*px - ws->viewport[0]) / ws->scale_x + ws->window[0];
        double ny = (*py - ws->viewport[1]) / ws->scale_y + ws->window[1];
        if (tr->number != 0) {
            nx = (nx - tr->viewport[0]) / tr->scale_x + tr->window[0];
            ny = (ny - tr->viewport[1]) / tr->scale_y + tr->window[1];
        }
        *px = static_cast<float>(nx);
        *py = static_cast<float>(ny);
    };
    if (*mode == 1 || *mode == 2) back(&points[0], &points[1]);
    if (*mode == 1 || *mode == 3) back(&points[2], &points[3]);
    if (*mode == 1) {
        for (int i = 0; i < 2; ++i)
            if (steps[i] > 0) {
                double s = steps[i] / (i == 0 ? ws->scale_x : ws->scale_y);
                if (tr->number != 0) s /= (i == 0 ? tr->scale_x : tr->scale_y);
                steps[i] = static_cast<float>(s);
            }
    }
}

// With a handle, calls screen_area on it with flag 1 and returns what that gives. Without a
// handle, the two world corners are converted through the current transformation and passed with
// flag 0. Returns null if the workstation has no screen_area.
GkScreenArea* gk_save_screen_area(GkScreenArea* handle, double x1, double y1, double x2, double y2) {
    WorkstationOps* o = ops();
    if (!o || !o->screen_area) return nullptr;
    if (handle) return o->screen_area(handle, nullptr, 1);
    float box[4];
    gk_transform_point(&box[0], &box[1], x1, y1, GK_WORLD_TO_DEVICE);
    gk_transform_point(&box[2], &box[3], x2, y2, GK_WORLD_TO_DEVICE);
    return o->screen_area(nullptr, box, 0);
}

// Passes the handle with flag 0 and no box. A null handle does nothing.
void gk_drop_screen_area(GkScreenArea* handle) {
    WorkstationOps* o = ops();
    if (handle && o && o->screen_area) o->screen_area(handle, nullptr, 0);
}

// Returns 0 when no workstation is current or the current one cannot report keys.
int gk_key_pressed() {
    WorkstationOps* o = ops();
    return o && o->key_waiting ? o->key_waiting() : 0;
}

// If the top of the stack equals -value, that entry is popped instead of pushing value. So pushing
// 5 and then -5 leaves the stack as it was, and two zeros also cancel. A value is dropped when the
// stack is full, and it is stored in 16 bits.
void gk_push_or_cancel(int value) {
    KernelState& k = K();
    if (k.stack_depth > 0 && k.stack[k.stack_depth - 1] == -value) {
        --k.stack_depth;
        return;
    }
    if (k.stack_depth < static_cast<int>(sizeof k.stack / sizeof k.stack[0]))
        k.stack[k.stack_depth++] = static_cast<int16_t>(value);
}

void gk_bell(int times) {
    WorkstationOps* o = ops();
    if (o && o->bell) o->bell(times);
}

// The value 16 is passed on only when design_notice returns 1.
void gk_notify_design(const char* name) {
    WorkstationOps* o = ops();
    if (o && o->design_notice && o->design_notice(name) == 1 && o->design_notice_value) o->design_notice_value(16);
}
