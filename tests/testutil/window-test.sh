# Shell helpers of the window tests, sourced by their drive scripts. Each step waits until the
# program is ready for it (its window is up, its loop log or dialogue transcript has a new
# line, a file is there) instead of pausing for a fixed time, so the tests pass however busy
# the machine is. The drive has one generous limit, counted in seconds from its start.
#
#   window_limit             seconds the whole drive may take (default 480, below the tests' 600)
#   pid                      the program under test (set it after starting the program)
#   loop_log                 its $CAE_LOOP_LOG (default loop.log)
#   wait_for WHAT CMD...     runs CMD every tenth of a second until it succeeds; after the limit,
#                            or when $pid has ended, it reports WHAT on stderr and ends the
#                            drive with exit code 90
#   wait_end                 waits for $pid to end (within the limit) and returns its status
#   wait_window REGEX        waits for a visible window whose title matches; sets $win and the
#                            window's size $win_w x $win_h
#   wait_lines FILE N        until FILE holds N lines or more
#   wait_text FILE TEXT      until FILE holds TEXT
#   mark [FILE]              notes the lines of FILE (default the loop log) now; grown waits
#                            for one more: after an input, the program is back in its command
#                            loop (or has journalled the input, with FILE the journal)
#   click X Y [BUTTON]       a click at the device pixel (X, Y) (origin lower left, 1024 x 768),
#                            placed where the window shows it at its size; BUTTON 1 2 or 3. A
#                            click that cannot be given ends the drive with exit code 91
#   press KEY...             xdotool key names (Return, n, ...) typed into the window
#   typed TEXT               the text typed into the window

window_limit=${window_limit:-480}
loop_log=${loop_log:-loop.log}
pid=${pid:-}
marked=0
marked_file=
# The limit is counted in seconds of the clock, not in rounds: on a loaded machine a round
# takes far longer than its tenth of a second.
deadline=$(($(date +%s) + window_limit))

# The process runs (a process that ended and was not yet waited for is no longer running).
running() { kill -0 "$1" 2>/dev/null && [ "$(cut -d ' ' -f 3 "/proc/$1/stat" 2>/dev/null)" != Z ]; }

wait_for() {
    what=$1
    shift
    until "$@"; do
        if [ -n "$pid" ] && ! running "$pid"; then
            # What was awaited may have come just before the program ended.
            "$@" && break
            echo "window test: the program ended while waiting for $what" >&2
            exit 90
        fi
        if [ "$(date +%s)" -ge "$deadline" ]; then
            echo "window test: gave up waiting for $what" >&2
            [ -n "$pid" ] && kill "$pid" 2>/dev/null
            exit 90
        fi
        sleep 0.1
    done
}

program_ended() { ! running "$pid"; }
wait_end() {
    wait_for "the end of the program" program_ended
    wait "$pid"
}

line_count() { if [ -f "$1" ]; then grep -c '' "$1"; else echo 0; fi; }
has_lines() { [ "$(line_count "$1")" -ge "$2" ]; }
has_text() { [ -f "$1" ] && grep -qF -- "$2" "$1"; }
find_window() {
    win=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
    [ -n "$win" ]
}

wait_window() {
    wait_for "a window named $1" find_window "$1"
    eval "$(xdotool getwindowgeometry --shell "$win" | sed -n 's/^WIDTH=/win_w=/p; s/^HEIGHT=/win_h=/p')"
}
wait_lines() { wait_for "$2 lines in $1" has_lines "$1" "$2"; }
wait_text() { wait_for "\"$2\" in $1" has_text "$1" "$2"; }
mark() {
    marked_file=${1:-$loop_log}
    marked=$(line_count "$marked_file")
}
grown() { wait_lines "$marked_file" $((marked + 1)); }

click() {
    x=$(( ($1 * win_w + 512) / 1024 ))
    y=$(( ((767 - $2) * win_h + 384) / 768 ))
    xdotool mousemove --window "$win" "$x" "$y" click "${3:-1}" || {
        echo "window test: the click at $1 $2 could not be given" >&2
        [ -n "$pid" ] && kill "$pid" 2>/dev/null
        exit 91
    }
}
press() { xdotool key "$@"; }
typed() { xdotool type "$1"; }
