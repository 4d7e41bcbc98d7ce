// Linking a stimuli element's pins to the network's connections by signal name.
#pragma once

#include <string>

struct Element;

// The connection (an element after the ICs) whose instance name is name; null when none.
Element* stim_find_connection(const std::string& name);
// Links pin (an output to a free driver pin of the connection, an input to a free receiver
// pin) of the stimuli element to the connection named name, both ways. False when the
// network has no connection of that name. Fatal "TVK625  Can not connect stimuli
// to: %s" when the connection has no free pin of that side.
bool stim_link_pin(Element* e, int pin, const std::string& name);
// Fatal "TVK625  Can not connect stimuli to: %s".
[[noreturn]] void stim_cannot_connect(const std::string& name);
// Fatal "TVK627  Stimuli signal(s) not found in network" when linked < the element's outputs.
void stim_check_outputs_linked(Element* e, int linked);
