// Normalisation transformations: world window -> NDC viewport, and the locator's choice.
#include <algorithm>
#include <cstring>
#include <vector>

#include "base/elog.h"
#include "base/mem.h"
#include "graphics/gk.h"

namespace {

KernelState& K() { return gk_state(); }

// Each scale is viewport extent over window extent: a window from 0 to 100 shown in a viewport
// from 0 to 0.5 gives 0.005.
void recompute_scale(NormalisationTransformation* t) {
    t->scale_x = (t->viewport[2] - t->viewport[0]) / (t->window[2] - t->window[0]);
    t->scale_y = (t->viewport[3] - t->viewport[1]) / (t->window[3] - t->window[1]);
}

// Without a current workstation, these fall back to the unit square and scale 1.
float ws_window(int i) { return K().current ? K().current->window[i] : (i >= 2 ? 1.0f : 0.0f); }
float ws_viewport(int i) { return K().current ? K().current->viewport[i] : (i >= 2 ? 1.0f : 0.0f); }
float ws_scale_x() { return K().current ? K().current->scale_x : 1.0f; }
float ws_scale_y() { return K().current ? K().current->scale_y : 1.0f; }

}  // namespace

// Searches the ring from its head, and returns null before the ring exists. When create is set and
// n is missing, adds a transformation with unit window, unit viewport and scale 1 right after the
// head, ahead of all others in ring order.
NormalisationTransformation* gk_find_transformation(int n, int create) {
    KernelState& k = K();
    if (!k.transformations) return nullptr;
    for (auto* t = ring_first_as<NormalisationTransformation>(k.transformations); t;
         t = ring_first_as<NormalisationTransformation>(t))
        if (t->number == n) return t;
    if (!create) return nullptr;
    auto* t = mem_new<NormalisationTransformation>();
    if (!t) return nullptr;
    t->number = static_cast<int16_t>(n);
    t->window[2] = t->window[3] = 1.0f;
    t->viewport[2] = t->viewport[3] = 1.0f;
    t->scale_x = t->scale_y = 1.0f;
    ring_insert_after(t, k.transformations);
    return t;
}

// Selecting a missing number creates it. The workstation's character sizes are set to -999 because
// gk_set_text_size derived them with the old transformation's scale. The device coefficients and
// clip box are rebuilt before echo items are updated.
void gk_select_transformation(int n) {
    KernelState& k = K();
    NormalisationTransformation* t = gk_find_transformation(n, 1);
    if (!t) return;
    k.current_transformation = t;
    if (k.current) k.current->char_height = k.current->char_width = k.current->char_spacing = -999.0f;
    gk_compute_transformation();
    gk_apply_clipping();
    gk_update_echo_items(n);
}

// Transformation 0 is refused here and in gk_set_viewport. The device mapping is rebuilt only when
// n is current, but the clip box is reapplied from the current transformation either way.
void gk_set_window(int n, const float* box) {
    if (n == 0) return;   // the identity never changes
    NormalisationTransformation* t = gk_find_transformation(n, 1);
    if (!t) return;
    std::memcpy(t->window, box, sizeof t->window);
    recompute_scale(t);
    if (t == K().current_transformation) gk_compute_transformation();
    gk_apply_clipping();
}

void gk_set_viewport(int n, const float* box) {
    if (n == 0) return;
    NormalisationTransformation* t = gk_find_transformation(n, 1);
    if (!t) return;
    std::memcpy(t->viewport, box, sizeof t->viewport);
    recompute_scale(t);
    if (t == K().current_transformation) gk_compute_transformation();
    gk_apply_clipping();
}

// Ring order from the head is priority order. A negative reference moves n to the front (higher)
// or the back. Otherwise n goes just before the reference when higher and just after it when not.
// Either number is created if missing, and a reference equal to n changes nothing.
void gk_set_input_priority(int n, int reference, int higher) {
    KernelState& k = K();
    NormalisationTransformation* t = gk_find_transformation(n, 1);
    if (!t) return;
    if (reference < 0) {
        ring_unlink(t);
        if (higher) ring_insert_after(t, k.transformations);
        else ring_insert_before(t, k.transformations);
        return;
    }
    NormalisationTransformation* r = gk_find_transformation(reference, 1);
    if (!r || r == t) return;
    ring_unlink(t);
    if (higher) ring_insert_before(t, r);
    else ring_insert_after(t, r);
}

// Folds the current transformation and the workstation mapping into one affine pair per axis,
// device = world * a + b. Example: transformation scale 0.005 and workstation scale 1000, with
// every window and viewport starting at 0, give a = 5, b = 0, so world x 20 lands at device 100.
// This must be rerun whenever either mapping changes.
void gk_compute_transformation() {
    KernelState& k = K();
    NormalisationTransformation* t = k.current_transformation;
    double tsx = t ? t->scale_x : 1.0, tsy = t ? t->scale_y : 1.0;
    double wx0 = t ? t->window[0] : 0.0, wy0 = t ? t->window[1] : 0.0;
    double vx0 = t ? t->viewport[0] : 0.0, vy0 = t ? t->viewport[1] : 0.0;
    k.wd_ax = tsx * ws_scale_x();
    k.wd_ay = tsy * ws_scale_y();
    double dx0 = (vx0 - ws_window(0)) * ws_scale_x() + ws_viewport(0);
    double dy0 = (vy0 - ws_window(1)) * ws_scale_y() + ws_viewport(1);
    k.wd_bx = dx0 - wx0 * k.wd_ax;
    k.wd_by = dy0 - wy0 * k.wd_ay;
}

// With transformation 0 or none, world maps to NDC unchanged; the last branch maps NDC to device
// through the workstation window and viewport.
void gk_transform_point(float* x_out, float* y_out, double x, double y, GkTransformMode mode) {
    KernelState& k = K();
    if (mode == GK_WORLD_TO_DEVICE) {
        *x_out = static_cast<float>(x * k.wd_ax + k.wd_bx);
        *y_out = static_cast<float>(y * k.wd_ay + k.wd_by);
    } else if (mode == GK_WORLD_TO_NDC) {
        NormalisationTransformation* t = k.current_transformation;
        if (!t || t->number == 0) {
            *x_out = static_cast<float>(x);
            *y_out = static_cast<float>(y);
        } else {
            *x_out = static_cast<float>((x - t->window[0]) * t->scale_x + t->viewport[0]);
            *y_out = static_cast<float>((y - t->window[1]) * t->scale_y + t->viewport[1]);
        }
    } else {
        *x_out = static_cast<float>((x - ws_window(0)) * ws_scale_x() + ws_viewport(0));
        *y_out = static_cast<float>((y - ws_window(1)) * ws_scale_y() + ws_viewport(1));
    }
}

// Only a picture file hears of the change here: with clipping on it gets the viewport as the box,
// and with clipping off the unit square.
void gk_set_clipping(int flag) {
    KernelState& k = K();
    k.clipping = static_cast<int16_t>(flag);
    if (k.picture && k.picture_hooks.clipping) {
        NormalisationTransformation* t = k.current_transformation;
        float box[4] = {0, 0, 1, 1};
        if (flag && t) {
            box[0] = t->viewport[0];
            box[1] = t->viewport[1];
            box[2] = (t->window[2] - t->window[0]) * t->scale_x + t->viewport[0];
            box[3] = (t->window[3] - t->window[1]) * t->scale_y + t->viewport[1];
        }
        k.picture_hooks.clipping(box, flag, 0);
    }
}

// The viewport's upper corner is rebuilt as window width times scale. The NDC box goes to the
// picture hook; the device box, in min, max order, then becomes clip_box, which gk_clip_box and
// gk_scan_fill test against.
void gk_apply_clipping() {
    KernelState& k = K();
    NormalisationTransformation* t = k.current_transformation;
    if (!t) return;
    float ndc[4] = {t->viewport[0], t->viewport[1],
                    (t->window[2] - t->window[0]) * t->scale_x + t->viewport[0],
                    (t->window[3] - t->window[1]) * t->scale_y + t->viewport[1]};
    if (k.picture && k.picture_hooks.clipping) k.picture_hooks.clipping(ndc, k.clipping, 1);
    float box[4];
    gk_transform_point(&box[0], &box[1], ndc[0], ndc[1], GK_NDC_TO_DEVICE);
    gk_transform_point(&box[2], &box[3], ndc[2], ndc[3], GK_NDC_TO_DEVICE);
    if (box[0] > box[2]) std::swap(box[0], box[2]);
    if (box[1] > box[3]) std::swap(box[1], box[3]);
    std::memcpy(k.clip_box, box, sizeof box);
    if (k.current && k.current->ops.apply_clip) k.current->ops.apply_clip(k.clip_box);
}

// With a world box, the device clip is that box mapped and ordered. With flag 0 or no box, it is
// the workstation viewport, or the unit square when there is no workstation.
void gk_set_device_clip(int flag, const float* world_box) {
    KernelState& k = K();
    k.device_clip_flag = static_cast<int16_t>(flag);
    float box[4];
    if (flag && world_box) {
        gk_transform_point(&box[0], &box[1], world_box[0], world_box[1], GK_WORLD_TO_DEVICE);
        gk_transform_point(&box[2], &box[3], world_box[2], world_box[3], GK_WORLD_TO_DEVICE);
        if (box[0] > box[2]) std::swap(box[0], box[2]);
        if (box[1] > box[3]) std::swap(box[1], box[3]);
    } else {
        for (int i = 0; i < 4; ++i) box[i] = ws_viewport(i);
    }
    std::memcpy(k.device_clip_box, box, sizeof box);
}

void gk_clear_viewport(int n) {
    KernelState& k = K();
    NormalisationTransformation* t = gk_find_transformation(n, 0);
    if (t && k.current && k.current->ops.clear_viewport) k.current->ops.clear_viewport(t);
}

// Transformation 0 cannot be deleted. Deleting the current one falls back to transformation 0 if
// the ring holds it, otherwise to none, and rebuilds the device mapping before the node is freed.
void gk_delete_transformation(int n) {
    KernelState& k = K();
    if (n == 0) return;
    NormalisationTransformation* t = gk_find_transformation(n, 0);
    if (!t) return;
    if (k.current_transformation == t) {
        k.current_transformation = gk_find_transformation(0, 0);
        gk_compute_transformation();
    }
    ring_unlink(t);
    mem_dispose(t);
}

// Hands out numbers 1000 to 32767, continuing after the counter, wrapping to 1000 and skipping
// numbers in use. When all 31768 tries find every number taken, it logs and returns -1.
int gk_new_transformation_number() {
    KernelState& k = K();
    constexpr int first = 1000, last = 32767;
    // One walk of the ring marks the numbers in use.
    std::vector<bool> used(last - first + 1, false);
    for (auto* t = ring_first_as<NormalisationTransformation>(k.transformations); t;
         t = ring_first_as<NormalisationTransformation>(t))
        if (t->number >= first) used[t->number - first] = true;
    for (int tries = 0; tries <= last - first; ++tries) {
        // A counter of 999 still advances to 1000; below that, or at 32767, the search restarts at
        // 1000.
        int next = k.transformation_counter >= last || k.transformation_counter < first - 1
                       ? first
                       : k.transformation_counter + 1;
        k.transformation_counter = static_cast<int16_t>(next);
        if (!used[next - first]) return next;
    }
    elog_write("Exceeding transformation number limit\n");
    return -1;
}
