# Turns the demo board's plan (demo/board.plan) into the layout editor's input script: device
# pixels of the 1024 x 768 screen while the drawing shows the whole EURO board (6299 x 3937
# mils, widened about its centre to the drawing's aspect 0.84375 / 0.5875).
#
# Plan lines (mils; '#' starts a comment):
#   grid PITCH           WORKING DEFAULTS: the grid pitch that corners snap to
#   place LABEL X Y      COMPONENT Place of the one component LABEL, pad 1 at (X, Y)
#   make C|N             CONNECTION Make on that working layer (chosen in the status
#                        panel's Work list): the next lines are its picks
#   pad X Y              a pick on the pad or via at (X, Y)
#   point X Y            a corner of the track at (X, Y)
#   via                  the VIA button: a via at the last corner, then the other surface layer
#   plane X1 Y1 X2 Y2 L  GROUND PLANE Make on side N: a rectangle filled inside, labelled L
#   tie                  GROUND PLANE Connect -all: the vias and pads in the planes tied to them
#   text X Y WORDS       SILK SCREEN TEXT-new: a free text WORDS at (X, Y)
#   raw LINE             a script line as it stands
function px(x) { return int(863.16 * x / 6299 + 0.5) }
function py(y) { return int(63.92 + 600.82 * (y + 224.5) / 4386.0 + 0.5) }
function at(x, y) { printf "pick %d %d\n", px(x), py(y) }
function menu(row, column) {
  printf "pick %d %d\n", 863.16 + (column + 20 - 2700) * 0.31969 + 0.5, 175.77 + (row + 15 - 550) * 0.31958 + 0.5
}
function inches(v) { return sprintf("%.2f", v / 1000) }
BEGIN { submenu = "" }
{ sub(/#.*/, "") }
NF == 0 { next }
$1 == "place" {
  if (submenu != "component") { menu(1800, 2750); submenu = "component" }
  menu(1350, 2750)                    # Place
  print "key N"                       # not all components: those whose label begins ...
  print "type " $2
  print "pick 660 652"                # the first slot of the choice area
  print "type " inches($3) ", " inches($4)
  print "pick 300 300"                # the typed point stays; the orientation as shown
  next
}
$1 == "make" {
  menu(1750, 2750)                    # CONNECTION (a menu pick ends the command before)
  submenu = "connection"
  print "pick 306 28"                 # Work: the list of layers, then C or N
  print ($2 == "C" ? "pick 368 349" : "pick 368 148")
  menu(1350, 2750)                    # Make
  next
}
$1 == "grid" {
  menu(2200, 2750)                    # WORKING DEFAULTS: Grid pitch (in inches), OK
  print "pick 465 450"
  print "type " inches($2)
  print "pick 206 89"
  next
}
$1 == "pad" || $1 == "point" { at($2, $3); next }
$1 == "via" { print "pick 737 690"; print "key ENTER"; next }
$1 == "plane" {
  menu(1700, 2750)                    # GROUND PLANE, on side N
  submenu = "plane"
  print "pick 306 28"
  print "pick 368 148"
  menu(1350, 2750)                    # Make
  at($2, $3); at($4, $3); at($4, $5); at($2, $5); at($2, $5)
  print "key N"                       # Radius: no
  print "key Y"                       # Fill inside the outline
  print "type " $6
  next
}
$1 == "tie" {
  if (submenu != "plane") { menu(1700, 2750); submenu = "plane" }
  menu(800, 3052.182)                 # -all: connect the pads and vias in ground planes
  print "key Y"
  next
}
$1 == "text" {
  if (submenu != "silk") { menu(1650, 2750); submenu = "silk" }
  menu(1350, 2750)                    # TEXT-new
  print "pick 400 690"                # the message strip: a free text
  $1 = ""; x = $2; y = $3; $2 = ""; $3 = ""
  sub(/^ +/, "")
  # A blank before the text: the prompt trims it, and when the first key typed after the pick
  # in the strip is lost (as it is now), the blank is the key lost.
  print "type  " $0
  print "type " inches(x) ", " inches(y)
  print "pick 300 300"
  next
}
$1 == "raw" { $1 = ""; sub(/^ /, ""); print; next }
{ print "board.awk: unknown line: " $0 > "/dev/stderr"; exit 1 }
