// Input and view helpers shared by the menus, the yes/no box and the reports of the graphic
// programs.
#pragma once

// An editor's event reader. On entry *view is the preferred view (negative: any) and (x, y)
// the start point of the cursor in that view; on return they hold the view and the world
// point of the input. Returns the key, 0 when the input was cancelled (a closed display).
using EditorReadEvent = int (*)(int* view, double* x, double* y);

// The kernel's locator as an event reader: the reader used where a program supplies none.
int editor_read_locator(int* view, double* x, double* y);

// Reads one event through the reader, or through the kernel's locator when it is null.
int editor_read_event(EditorReadEvent reader, int* view, double* x, double* y);

// The NDC point of a world point of a view (normalisation transformation). A view that does
// not exist maps as the identity (NDC in, NDC out), as view 0 does.
void editor_view_to_ndc(int view, double x, double y, double* nx, double* ny);

// True for the keys the display's locator gives for mouse buttons ('1', '2', '3').
bool editor_is_pick(int key);
