#!/usr/bin/env bash
# compare_search.sh BEFORE AFTER [ROUNDS] [CPU]: the signature of two builds of bench/search, run in
# turns on one processor (CPU, default 1): in each round both run back to back, the first of the
# pair alternating, so that both meet the same load. On a machine whose processors share cores
# with other work, one processor can run a search half again as long as another at the same
# moment; a comparison across processors measures the placement, not the code. Prints each
# side's times with their median and minimum, and the median of the rounds' ratios.
set -euo pipefail
before=$1 after=$2 rounds=${3:-3} cpu=${4:-1}
signature_time() { taskset -c "$cpu" "$1" | awk '/^signature time/ { print $3 }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
b=() a=() ratios=()
for ((round = 0; round < rounds; ++round)); do
  if ((round % 2 == 0)); then
    tb=$(signature_time "$before"); ta=$(signature_time "$after")
  else
    ta=$(signature_time "$after"); tb=$(signature_time "$before")
  fi
  b+=("$tb") a+=("$ta") ratios+=("$(awk -v x="$tb" -v y="$ta" 'BEGIN { printf "%.3f", x / y }')")
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg), processor $cpu, $rounds rounds"
echo "before: ${b[*]} s; median $(printf '%s\n' "${b[@]}" | median) s, min $(printf '%s\n' "${b[@]}" | sort -n | head -1) s"
echo "after:  ${a[*]} s; median $(printf '%s\n' "${a[@]}" | median) s, min $(printf '%s\n' "${a[@]}" | sort -n | head -1) s"
echo "ratio before/after per round: ${ratios[*]}; median $(printf '%s\n' "${ratios[@]}" | median)"
