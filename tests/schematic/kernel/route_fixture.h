// Small pages for the router and stub tests: a format of R rows and C columns with its grid
// map, pins placed anywhere with a direction, signals with a connection on the page, and the
// cells and legs read back as text.
#pragma once

#include <string>
#include <vector>

#include "sch_support.h"

struct Connection;
struct Page;
struct PinInstance;
struct Signal;

namespace schtest {

class RoutePage {
public:
    // A fresh editor with page "1" (current) on a format of R rows, C columns, band width B and
    // reference field width W, and its grid map.
    RoutePage(int rows, int columns, int band, int width);
    ~RoutePage();

    // A pin of a part of its own whose connection end is at (row, column), leaving in the
    // direction (1 toward smaller columns, 2 larger, 3 smaller rows, 4 larger rows); its pin
    // line is two units long. On page (the current page when null).
    PinInstance* pin(double row, double column, int direction, Page* page = nullptr);
    // A pin of part `owner` (a part made by part()) added in the same way.
    PinInstance* part_pin(PinInstance* owner, double row, double column, int direction);
    // A signal of the level with the pins, and its connection on the current page with the flags.
    Signal* signal(const std::string& name, const std::vector<PinInstance*>& pins, int connection_flags = 0);
    Connection* connection(Signal* signal);
    // The connection's pins collected, sorted and routed (no page references made).
    void route(Connection* connection);

    // The codes of the cells of a row from column c0 to c1 ("." free, hex digits otherwise).
    static std::string cells(int row, int c0, int c1);
    // The codes of a column from row r0 to r1.
    static std::string column_cells(int column, int r0, int r1);
    // Sets every cell of the box to a code.
    static void block(int row0, int column0, int row1, int column1, int code);
    // The legs of a connection, one text each: "byte/state: r,c r,c ..." with "p" after a point
    // attached to a pin.
    static std::vector<std::string> legs(const Connection* connection);

    Page* page;

private:
    int made_ = 0;
};

}  // namespace schtest
