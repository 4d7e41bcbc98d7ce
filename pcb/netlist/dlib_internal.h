// Helpers shared by the loader's files (not for callers).
#pragma once

#include <string>

#include "base/text.h"
#include "pcb/netlist/dlib.h"

char dlib_classify(const DesignNetlist& net, const std::string& name);

// Constructors and destructors of the records (through the memory manager).
DlibLevel* dlib_new_level(DlibComponentType* type);
DlibPart* dlib_new_part(const std::string& label, DlibComponentType* type);
DlibSignal* dlib_new_signal(const std::string& name);
// A connection appended to a signal's ring.
DlibConnection* dlib_add_connection(DlibSignal* signal, DlibPart* part, int32_t func_part, int32_t pin);
void dlib_free_signal(DlibSignal*& s);
void dlib_free_part(DlibPart*& p);
void dlib_free_level(DlibLevel*& level);
void dlib_free_type(DlibComponentType*& t);
