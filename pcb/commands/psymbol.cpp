// Footprints of component types: their library, the circle of alternatives, reading one and
// asking for its adjustable dimensions.
#include "pcb/commands/psymbol.h"

#include <algorithm>

#include "base/num.h"
#include "base/text.h"
#include "pcb/commands/plib.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pinput.h"
#include "platform/ascii.h"

namespace {

// Only parameters of exactly this name, and only those with a non-empty value, become entries of a
// type's footprint circle.
constexpr char kPackage[] = "PACKAGE";

// Builds a type's footprint circle only once. The flag is set before anything else, so a type with
// no parameters or no usable PACKAGE value keeps an empty list and is never scanned again. Entries
// follow the ring order of the parameters, and the first one starts in use.
void list_symbols(DlibComponentType* type) {
    if (type->symbols_listed) return;
    type->symbols_listed = true;
    type->pcb_symbols.clear();
    type->current_symbol = 0;
    if (!type->pcb_parameters) return;
    ring_for_each<DlibPcbParameter>(type->pcb_parameters, [&](DlibPcbParameter* p) {
        if (p->name != kPackage || p->value.empty()) return;
        DlibPcbSymbol symbol;
        symbol.name = p->value;
        type->pcb_symbols.push_back(symbol);
    });
}

}  // namespace

// An empty or LIB_UNSPEC source means the type's own library. Otherwise the netlist's library ring
// is set up if it is absent, then searched without regard to case, and the first match wins. When
// nothing matches, a library is added under the lowercased name.
LibraryFiles* psym_library(DlibComponentType* type) {
    if (!type) return nullptr;
    const std::string& source = type->entry.library;
    if (source.empty() || source == LIB_UNSPEC) return type->library;
    DesignNetlist& net = pcb_netlist();
    if (!net.libraries) dlib_init(net);
    LibraryFiles* found = nullptr;
    ring_for_each<LibraryFiles>(net.libraries, [&](LibraryFiles* l) {
        if (!found && ascii_equal_nocase(l->name, source)) found = l;
    });
    return found ? found : plib_new_library(ascii_lower_copy(source));
}

DlibPcbSymbol* psym_current(DlibComponentType* type) {
    if (!type) return nullptr;
    list_symbols(type);
    if (type->pcb_symbols.empty()) return nullptr;
    // An index past the end falls back to the first footprint instead of reading outside the list.
    if (type->current_symbol >= type->pcb_symbols.size()) type->current_symbol = 0;
    return &type->pcb_symbols[type->current_symbol];
}

void psym_next(DlibComponentType* type) {
    if (!type) return;
    list_symbols(type);
    if (type->pcb_symbols.empty()) return;
    // Wraps round: with three footprints, index 2 becomes (2+1)%3 = 0.
    type->current_symbol = (type->current_symbol + 1) % type->pcb_symbols.size();
}

PsymRead psym_read(DlibComponentType* type, Footprint& fp) {
    DlibPcbSymbol* symbol = psym_current(type);
    if (!symbol) return PSYM_NONE;
    LibDecoder d;
    // A false seek covers both a library file and an entry that cannot be found, and both give
    // PSYM_MISSING.
    if (!plib_seek_library_entry(psym_library(type), LIB_PCS, symbol->name, &symbol->record, d)) return PSYM_MISSING;
    std::string why;
    if (!fp_read(d, fp, &why)) {
        pui_message(text_format("\nIllegal pcb symbol %s: %s", symbol->name.c_str(), why.c_str()).c_str(), 0);
        return PSYM_BAD;
    }
    // The unit and outline are stored on the type only after a successful read, so a failed or
    // missing read leaves the earlier values in place.
    symbol->unit = fp.unit;
    symbol->outline = fp.outline;
    symbol->outline_read = true;
    return PSYM_OK;
}

bool psym_ask_dimensions(Footprint& fp) {
    EditorState& e = pcb_editor();
    for (FpDimension& dim : fp.dims) {
        if (!dim.adjustable) continue;
        const std::string prompt = text_format("%s /%s/ %s = ", dim.label.c_str(),
                                               pui_display_length_text(dim.library).c_str(), pui_unit_text());
        // The limits may be stored either way round. Ordering them here turns lower 200 and upper
        // 100 into the range 100..200.
        const int32_t low = std::min(dim.lower, dim.upper), high = std::max(dim.lower, dim.upper);
        for (;;) {
            char answer[81];
            pui_prompt_line(answer, sizeof answer, prompt.c_str(), TEXT_TRIM_BOTH);
            // Abort is checked before the answer is used. It ends the whole run with false and
            // leaves the later dimensions unasked.
            if (e.abort) return false;
            if (answer[0] == '\0') break;
            double v = 0;
            if (!pui_parse_real(answer, &v)) {
                pui_message("\nIllegal value.", 0);
                continue;
            }
            // With the unit flag set, 2.54 becomes 2.54/25.4*1000 = 100; without it, 0.1 becomes
            // 100. Results beyond ±40000 are clamped before rounding, so a huge answer is judged
            // against the limits as ±40000.
            const double mils = e.defaults.unit ? v / 25.4 * 1000.0 : v * 1000.0;
            const int32_t rounded = mils < -40000.0 || mils > 40000.0 ? (mils < 0 ? -40000 : 40000)
                                                                      : num_round_to_long(mils);
            if (rounded > high || rounded < low) {
                const bool above = rounded > high;
                pui_message(text_format("\nIllegal value, must be %c %s", above ? '<' : '>',
                                        pui_display_length_text(above ? high : low).c_str())
                                .c_str(),
                            0);
                continue;
            }
            dim.value = rounded;
            break;
        }
    }
    return true;
}
