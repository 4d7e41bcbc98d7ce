// Page geometry shared by drawing, picking, the routing grid map and the router: distances
// with the route tolerance, where a placed part's pins end and which way they leave it, the
// extents of texts and symbol bodies, and snapping.
//
// Every point here is a page point (row, column) as the records hold it (see schprog.h);
// callers with a world point of the page view convert it with sch_world_to_page first.
#pragma once

struct Placement;
struct PinInstance;
struct Point;
struct Polyline;
struct RoutePoint;
struct Text;

// Two points coincide when their squared distance is below this (the route tolerance 0.5).
constexpr double SCH_ROUTE_TOLERANCE = 0.5;
constexpr double SCH_COINCIDE = 0.25;
// The distance of a point that is not near.
constexpr double SCH_FAR = 1.0e37;

// The squared distance of two points, or SCH_FAR when they differ by more than tolerance in
// either coordinate.
double sch_point_distance_squared(double r1, double c1, double r2, double c2, double tolerance);

// The distance of (r, c) from the line through the two end points; SCH_FAR when the point
// lies outside the ends' bounding box widened by tolerance, or when its distances to the two
// ends add up to more than the segment's length plus tolerance. A segment whose ends are
// equal gives the distance to that point (still SCH_FAR beyond the widened box).
double sch_point_segment_distance(double r, double c, double r1, double c1, double r2, double c2,
                                  double tolerance);

// Which way a pin leaves its part, from its pin line as the placement shows it (rotation and
// mirroring applied): the connection end lies at a smaller column (1), a larger column (2), a
// smaller row (3) or a larger row (4); 0 for an oblique line or no pin. A pin line without
// length counts as one along the row with its end not at a larger column (1; 2 when the part is
// mirrored).
enum SchPinDirection : int {
    SCH_PIN_NONE = 0,
    SCH_PIN_LEFT = 1,
    SCH_PIN_RIGHT = 2,
    SCH_PIN_DOWN = 3,
    SCH_PIN_UP = 4,
};
SchPinDirection sch_pin_direction(const PinInstance* pin);

// The page point of a pin's connection end as its part is placed (grid position, scale,
// mirroring and rotation, as sch_placement_point places every point of the part). 1 with the
// point in row, column; 0 (nothing stored) for a pin without placement or pin line, or when the
// placement does not lie at (grid_x, grid_y).
int sch_pin_position(double* row, double* column, const PinInstance* pin, int grid_x, int grid_y);
// Stores a pin's connection end into a point cell; false when the pin has none.
bool sch_pin_point(const PinInstance* pin, Point* point);
bool sch_pin_point(const PinInstance* pin, RoutePoint* point);

// The rows and columns a text covers when it stands at (row, column): box[0..3] = lowest row,
// lowest column, highest row, highest column. A text runs toward larger columns at 0 degrees
// with its letters standing toward larger rows; other orientations turn that by quarter turns.
void sch_text_extent_at(const Text* text, double row, double column, double* box);
// The extent of a text at its own position.
void sch_text_extent(const Text* text, double* box);
// The grid cells (whole rows and columns, box as above) that a text or a polyline (whichever
// is not null) covers.
void sch_item_grid_box(const Text* text, const Polyline* polyline, int* box);
// The body of a placed part's symbol on the page (rows 0..height, columns 0..|width| of the
// symbol, placed): box as above. False for a part without symbol.
bool sch_symbol_box(const Placement* placement, double* box);

// Snaps a page point to the snap grid of the working defaults: each coordinate whose step is
// above 0 goes to the nearest multiple of the step (row step snap x, column step snap y).
void sch_snap_point(double* row, double* column);
// Snaps a part's reference point to the page grid: whole units with the Grid setting FINE,
// even units with COARSE.
void sch_snap_part_point(double* row, double* column);
// The grid step of part positions for the status panel's Grid setting.
double sch_part_grid_step();

// Moves every point of a polyline by (drow, dcolumn), the column offset taken the other way
// when mirrored.
void sch_offset_polyline(Polyline* polyline, double drow, double dcolumn, bool mirrored);
