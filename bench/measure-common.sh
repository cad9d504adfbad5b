# Shared by the bench/measure-*.sh scripts (sourced, not run): reading a
# process's CPU time and context switches from /proc, waiting for a line
# in a driver's log, and the medians table.

# CPU time (user + system) of process $1, in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# Context switches (voluntary + nonvoluntary) of all the threads of
# process $1 so far.
switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^(non)?voluntary_ctxt_switches/ {s += $2} END {print s}'; }

# Wake-ups a second and CPU % of one core of process $1 over $2 seconds;
# prints "WAKEUPS CPU".
sample_process() {
  local s0 c0 s1 c1 ticks
  ticks=$(getconf CLK_TCK)
  s0=$(switches "$1")
  c0=$(cpu_ticks "$1")
  sleep "$2"
  s1=$(switches "$1")
  c1=$(cpu_ticks "$1")
  awk -v s=$((s1 - s0)) -v c=$((c1 - c0)) -v t="$ticks" -v w="$2" \
    'BEGIN {printf "%.1f %.2f\n", s / w, c / t / w * 100}'
}

# The median of the numbers on standard input, one a line.
median() { sort -g | awk '{v[NR] = $1} END {print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# Waits up to $3 seconds for file $1 to hold a line matching $2; a line
# starting with FAILED (the driver gave up) ends the wait at once.
wait_line() {
  local deadline=$((SECONDS + $3))
  until grep -q "$2" "$1" 2>/dev/null; do
    if grep -q '^FAILED' "$1" 2>/dev/null || ((SECONDS >= deadline)); then
      echo "no '$2' in $1:"
      cat "$1"
      return 1
    fi
    sleep 0.05
  done
}

# The figures of a run, in the caller's associative array `figures`:
# record adds value $3 to figure $2 of program $1 (aurivo or minimal).
record() { figures[$1,$2]+="$3 "; }

# One line of the medians table: figure $1 named $2, the two programs
# compared as "ratio" or "difference".
summary() {
  local a m
  a=$(tr ' ' '\n' <<<"${figures[aurivo,$1]:-}" | grep . | median)
  if [[ -n "${figures[minimal,$1]:-}" ]]; then
    m=$(tr ' ' '\n' <<<"${figures[minimal,$1]}" | grep . | median)
    awk -v n="$2" -v a="$a" -v m="$m" -v how="$3" 'BEGIN {
      if (how == "ratio") c = m > 0 ? sprintf("%.2fx", a / m) : "-";
      else c = sprintf("%+.2f", a - m);
      printf "%-34s %10s %10s %10s\n", n, a, m, c }'
  else
    printf "%-34s %10s %10s %10s\n" "$2" "$a" "-" "-"
  fi
}

# The table's head.
summary_head() { printf "%-34s %10s %10s %10s\n" "" "Aurivo" "minimal" "compared"; }
