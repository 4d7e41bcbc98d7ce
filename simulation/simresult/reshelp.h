// The result analysis's help pages: shown page by page with the question "More info?" in
// place of the screen, which is drawn again afterwards.
#pragma once

#include <string>

// Shows the help pages of a topic ("TRA<code>" for a menu item) page by page with the
// question "More info?", then draws the screen again.
void res_show_help(const std::string& topic);

// The help topic in force: "TIMTRA" while the diagram's commands wait for picks, "TIMII"
// while Insert signal asks for names.
std::string& res_help_topic();
// Shows the help topic in force.
void res_show_topic_help();
