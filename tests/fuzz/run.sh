#!/bin/sh
# Runs every fuzz target built in the fuzz build directory: first the saved
# regression cases (each must pass), then a bounded run on a scratch copy of
# its corpus. The committed seeds are only read; new inputs go to the
# scratch directory, findings to <build>/findings/<target>/.
#   tests/fuzz/run.sh [build-dir] [seconds-per-target]
# The targets work in a directory of their own (fuzz_support.h); the paths
# handed to them are absolute all the same.
set -u
cd "$(dirname "$0")/../.."
root=$(pwd)
build=$(cd "${1:-build-fuzz}" && pwd) || exit 1
seconds=${2:-20}
src=$root/tests/fuzz
targets=$(cat "$build/fuzz_targets.txt")
# A target stopped by a finding leaves its scratch directory behind: keep
# those in the build directory.
TMPDIR=$build/tmp
export TMPDIR
rm -rf "$TMPDIR" && mkdir -p "$TMPDIR"
failed=""

for t in $targets; do
  exe="$build/tests/fuzz/fuzz_$t"
  scratch="$build/fuzz-scratch/$t"
  findings="$build/findings/$t"
  mkdir -p "$scratch" "$findings"
  log="$build/findings/$t.log"

  regressions=$(find "$src/regressions/$t" -type f 2>/dev/null | sort)
  if [ -n "$regressions" ]; then
    echo "== $t: $(echo "$regressions" | wc -l) regression case(s)"
    # shellcheck disable=SC2086
    if ! "$exe" -runs=1 $regressions >"$log.regressions" 2>&1; then
      echo "   FAILED (log: $log.regressions)"
      failed="$failed $t(regression)"
    fi
  fi

  echo "== $t: ${seconds}s"
  "$exe" "$scratch" "$src/corpus/$t" -max_total_time="$seconds" -max_len=4096 \
    -timeout=25 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$findings/" >"$log" 2>&1
  status=$?
  grep -E '^#[0-9]+.*DONE|stat::number_of_executed_units|stat::new_units_added' "$log" |
    sed 's/^/   /'
  if [ $status -ne 0 ] || ls "$findings" | grep -q .; then
    echo "   FINDING (log: $log; inputs in $findings/)"
    failed="$failed $t"
  fi
done

if [ -n "$failed" ]; then
  echo "fuzz: findings in:$failed" >&2
  exit 1
fi
echo "fuzz: all targets clean"
