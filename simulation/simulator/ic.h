// The IC defaults: the class set-up of every IC model and the descriptor slots that an IC
// model without its own takes from its component type (input loads, open-input levels,
// output types, pin names) and from the timing (output propagation, delay model).
#pragma once

struct ClassDescriptor;
struct Element;

// elem_init_base, then the IC defaults while the evaluate slot is empty, and clears the
// IC scratch bytes.
void ic_init_class(Element* e);
// Installs the IC defaults into a descriptor.
void elem_install_ic_defaults(ClassDescriptor* c);
