// Fetching a saved design: its design library registered, the root macro and every macro it
// uses read into the drawing database, which then replaces the (new, unchanged) design of the
// session.
#pragma once

#include <string>

enum SchFetchResult : int {
    SCH_FETCH_DONE = 1,
    SCH_FETCH_NOT_FOUND = 0,       // "\n%s not found." (no "<name>.lib")
    SCH_FETCH_CANT_OPEN = -1,      // "\n%s can't be opened."
    SCH_FETCH_NOT_DESIGN = -2,     // "\n%s is not a design library."
    SCH_FETCH_NO_ROOT = -3,        // the root macro cannot be read (reported by the reader)
};

// Reads the design of that name (any case; the extension is dropped): registers "<NAME>" as a
// library (first in the list, or last when the Libraries switch is on LOCK and other
// libraries exist), takes the design name (lower case), reads "<name>.nx", sets the design
// state (2, or 3 with the libraries locked), reads the root type and its macro, then every
// macro of the types read, makes the page-numbered texts of every page, and puts the new root
// level in place of the old one (whose pages are freed); the first page of the new root level
// becomes the current page. On any failure the messages above are reported and the session is
// left as it was: the design name, design state and working defaults go back to what they
// were, and a design library registered by this fetch is forgotten.
SchFetchResult sch_fetch_design(const std::string& name);

// Shows the fetched design's root level: its only page, or the page the user chooses among
// several; the library pick list is rebuilt.
void sch_show_fetched_design();
