// The page-numbered texts each page carries.
//
// A sheet format may name a section of page-numbered texts, each with a page number
// (format.h). A page carries copies of its format's page-numbered texts whose
// number is the page's number among the pages of its level: they are page texts flagged
// SCH_TEXT_PAGE_NUMBERED, so they are saved with the page in the design library and read back
// with it. sch_make_page_texts brings them in line with the format: an existing copy keeps its
// position and attributes (the user may have moved it) and takes the format text's string;
// missing copies are added, copies the format no longer gives are removed. A page made by
// sdb_new_page gets them at once (the database's hook); pages read from a design library get
// them refreshed when the design is fetched, which changes nothing for a page the program
// saved itself. The writer does not count them as content of a page.
#pragma once

struct Level;
struct NameCell;
struct Page;
struct Text;

// Makes or refreshes the page-numbered texts of a page from its format (see above).
void sch_make_page_texts(Page* page);
// Makes a page's page-numbered texts anew from its format, where the format puts them (after the
// page took another format: the copies of the old one go).
void sch_remake_page_texts(Page* page);
// sch_make_page_texts for every page of a level (after pages were added, renamed or read); the
// current page's frame is drawn again when it belongs to the level and is shown.
void sch_update_page_texts(Level* level);
// The format's page-numbered text that belongs to a page (the first of its number), or null.
Text* sch_find_page_format_text(const Page* page);
// The entry of the page-numbered names (format.h) that the page's format text carries, or null.
NameCell* sch_find_page_text_name(const Page* page);
// Fills the database's hook, so that every new page gets its page-numbered texts.
void sch_install_page_text_hook();

