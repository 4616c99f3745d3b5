#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the Korvald developers
# SPDX-License-Identifier: MIT
# Runs every fuzz target for a bounded time on its seed corpus in fuzz/corpus/<target>/.
# New inputs go to a scratch folder, so the kept corpus changes only by hand. A crash
# leaves its input in the scratch folder's artifacts/ and fails the script.
#
#   bash fuzz/run.sh BUILD_DIR [SECONDS_EACH] [TARGET...]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:?usage: fuzz/run.sh BUILD_DIR [SECONDS_EACH] [TARGET...]}"
seconds="${2:-25}"
shift $(($# >= 2 ? 2 : 1))
targets=("$@")
if ((${#targets[@]} == 0)); then
    targets=(fuzz_font_metrics fuzz_settings fuzz_input_script fuzz_options fuzz_bmp_sheet fuzz_wav
             fuzz_submission fuzz_proxy_headers)
fi

scratch="$(mktemp -d "${TMPDIR:-/tmp}/korvald-fuzz.XXXXXX")"
failed=()
for target in "${targets[@]}"; do
    mkdir -p "$scratch/$target/new" "$scratch/$target/artifacts"
    # Pictures and samples big enough to hold several frames of each sheet size; settings
    # texts past the fuzz build's reader limit (512 bytes and the 1 KiB a save may add).
    max_len=4096
    case "$target" in
        fuzz_bmp_sheet | fuzz_wav) max_len=65536 ;;
        fuzz_settings) max_len=2048 ;;
    esac
    echo "== $target: ${seconds}s"
    if "$build/fuzz/$target" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$scratch/$target/artifacts/" \
        "$scratch/$target/new" "$here/corpus/$target" >"$scratch/$target/log" 2>&1; then
        grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+ +DONE)" \
            "$scratch/$target/log" || true
    else
        tail -n 40 "$scratch/$target/log"
        echo "$target: FAILED; inputs kept in $scratch/$target/artifacts"
        failed+=("$target")
    fi
done
if ((${#failed[@]})); then
    echo "fuzz: ${#failed[@]} of ${#targets[@]} targets failed: ${failed[*]}"
    exit 1
fi
rm -rf "$scratch"
echo "fuzz: all ${#targets[@]} targets ran ${seconds}s each without a finding"
