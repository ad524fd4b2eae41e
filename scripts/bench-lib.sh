# Shared by the benchmark scripts (sourced).

# The best wall time of three runs of a command, in seconds.
best() {
    b=""
    for _ in 1 2 3; do
        t=$(run_time "$@")
        if [ -z "$b" ] || [ "$(echo "$t < $b" | bc -l)" = 1 ]; then b=$t; fi
    done
    echo "$b"
}

# The wall time of one run of a command, in seconds; with cold=1 the page
# cache is dropped first, as after a restart.
run_time() {
    if [ "${cold:-0}" = 1 ]; then drop_caches; fi
    s=$(date +%s.%N); "$@" >/dev/null 2>&1; e=$(date +%s.%N)
    echo "$e - $s" | bc -l
}

# Empties the page cache and the cached folder entries (needs root).
drop_caches() {
    sync
    echo 3 >/proc/sys/vm/drop_caches
}

can_drop_caches() {
    [ -w /proc/sys/vm/drop_caches ] && (echo 3 >/proc/sys/vm/drop_caches) 2>/dev/null
}

# Starts the rounds of MODE (warm or cold): sets `cold` for run_time, or
# fails, saying why, when the page cache cannot be dropped for cold rounds.
begin_rounds() {
    cold=0
    [ "$1" = warm ] && return 0
    if ! can_drop_caches; then
        echo "cold rounds skipped: the page cache can be dropped only by root"
        return 1
    fi
    cold=1
}

# The median of the numbers on standard input, one per line.
median() {
    sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

ratio() {
    printf "%.2f" "$(echo "$1 / $2" | bc -l)"
}
