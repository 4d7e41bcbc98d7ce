// Designs for the checker's tests, built in the drawing database and saved by the design
// library writer.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "schematic/kernel/sdb.h"
#include "schematic/library/libcodec.h"

namespace drctest {

// One pin definition: number, name (first text), low and high current, output kind,
// requirement (sixth text).
struct PinSpec {
    int number;
    std::string name;
    std::string low = "#";
    std::string high = "#";
    std::string kind = "#";
    std::string requirement;
};

// Starts a design: a fresh database with the fixed clock and a quiet writer.
void start();
// Frees the database.
void finish();

// A type of the design itself with one func part per pin list; power is the first of the
// two texts of its ".pin" entry, special its special-data name.
CompType* type(const std::string& name, const std::vector<std::vector<PinSpec>>& parts,
               const std::string& power, const std::string& special = "#");
// The internal level of a macro type, with the placement of the macro's own pins.
Level* level_of(CompType* macro);
Component* add(Level* level, CompType* type, const std::string& identity);
// A page of a level (the first page of the root becomes the current page).
Page* page(Level* level, const std::string& name);
// Places func part `part` (1-based) of a component on a page.
void place(Component* c, int part, Page* page, int x, int y);
// A net of pins given as (component or null for the level's own pins, pin number).
struct PinOf {
    Component* component;   // null: a pin of the level's macro itself
    int number;
    int part = 0;           // 0: the first func part with a pin of that number
};
Signal* net(Level* level, const std::string& name, const std::vector<PinOf>& pins);
// Saves the design library; fails the test when the writer does.
void save(const std::string& name);

// The key of a type's entry in file k of a design library ("#" when it has none).
std::string key_of(const std::string& design, const std::string& type, int k);
// Rewrites the entry of key in a design-library file with what change makes of it.
void change_macro(const std::string& file, const std::string& key, const std::function<void(LibMacEntry&)>& change);
void change_pages(const std::string& file, const std::string& key, const std::function<void(LibSchEntry&)>& change);
// Puts data records of our own in place of the entry's.
void replace_entry(const std::string& file, const std::string& key, const std::vector<std::string>& data);

}  // namespace drctest
