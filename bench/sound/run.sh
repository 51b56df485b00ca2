#!/bin/bash
# The sound benchmark as figures to quote: N repetitions (7 by default) of
# each case, their median, least and largest, and the machine's load before
# and after.
#
#   bench/sound/run.sh [BUILD_DIR] [N]
set -eu
cd "$(dirname "$0")/../.."
bin=${1:-build/ci}/bin
reps=${2:-7}
echo "load before: $(uptime | sed 's/.*load average: //'), $(nproc) cores"
"$bin/sound_bench" --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true 2>/dev/null |
  awk '/_(median|min|max) / { printf "%-28s %s %s\n", $1, $2, $3 }'
echo "load after: $(uptime | sed 's/.*load average: //')"
