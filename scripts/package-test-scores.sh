#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the Korvald developers
# SPDX-License-Identifier: MIT
# Installs the score server's package that scripts/package.sh built (with the game's, on
# which it depends), checks its unit's sandbox, starts the server as the unit would, plays
# a game against it with the installed game, and checks it is listed. Then removes the
# package (the table stays), purges it (the table still stays), installs it again over
# the table left behind and finds the game still listed.
#
# There is no running systemd here, so the start is done as systemd would do it, read from
# the installed unit: ExecStart with the options of its EnvironmentFile, as a user of its
# own (DynamicUser: a free number) with no capabilities and no new privileges, in its
# WorkingDirectory and UMask, its StateDirectory laid out as systemd lays it out, a
# private /tmp and /dev, only its own processes in /proc, the system read-only, /home and
# /root empty. What systemd enforces in the
# kernel (the system-call filter, the address families, no memory both written and run)
# is checked on a trace of the server and its checkers against what the unit allows.
#
# As root. Left alone, with the check skipped, when either package is installed already
# or a table of the service exists on this machine.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() { echo "package-test-scores: $*" >&2; exit 1; }
step() { printf '  %s\n' "$*"; }

game_deb=$(find build-package -maxdepth 1 -name 'korvald_*.deb' 2>/dev/null | head -n 1) || true
scores_deb=$(find build-package -maxdepth 1 -name 'korvald-scores_*.deb' 2>/dev/null | head -n 1) || true
if [ -z "$game_deb" ] || [ -z "$scores_deb" ]; then
    fail "no packages in build-package/: run scripts/package.sh first"
fi
[ "$(id -u)" -eq 0 ] || fail "installing a package needs root"
for package in korvald korvald-scores; do
    if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed"; then
        echo "package-test-scores: $package is installed on this machine already; left alone, check skipped"
        exit 0
    fi
done
state_link=/var/lib/korvald-scores
state=/var/lib/private/korvald-scores
if [ -e "$state_link" ] || [ -L "$state_link" ] || [ -e "$state" ]; then
    echo "package-test-scores: a score table exists in $state_link already; left alone, check skipped"
    exit 0
fi

scratch=$(mktemp -d)
chmod 711 "$scratch"
installed=0 made_state=0 made_private=0 server=
cleanup() {
    stop_server || true
    if [ "$installed" -eq 1 ]; then
        apt-get remove --purge -y -qq korvald-scores korvald >/dev/null 2>&1 || true
    fi
    # Only what this test made: the state folder it laid out as systemd would.
    if [ "$made_state" -eq 1 ]; then rm -rf "$state" "$state_link"; fi
    if [ "$made_private" -eq 1 ]; then rmdir /var/lib/private 2>/dev/null || true; fi
    rm -rf "$scratch"
}
trap cleanup EXIT
export DEBIAN_FRONTEND=noninteractive

install_packages() {
    if ! apt-get install -y -qq "./$game_deb" "./$scores_deb" >"$scratch/apt.log" 2>&1; then
        apt-get update -qq
        apt-get install -y -qq "./$game_deb" "./$scores_deb" >"$scratch/apt.log" 2>&1 ||
            { cat "$scratch/apt.log"; fail "apt install failed"; }
    fi
    installed=1
}

echo "==== apt install ./$game_deb ./$scores_deb"
install_packages
dpkg -L korvald-scores | sort >"$scratch/files"
unit=$(grep '/systemd/system/korvald-scores\.service$' "$scratch/files") || fail "no unit installed"

# unit_values KEY: every value the unit gives KEY, one a line, in order.
unit_values() { sed -n "s/^$1=//p" "$unit"; }
unit_value() { unit_values "$1" | tail -n 1; }

step "the unit's sandbox: exposure 2.0 or lower"
exposure=$(systemd-analyze security --offline=true "$unit" 2>&1 |
    sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p')
[ -n "$exposure" ] || fail "systemd-analyze gave no exposure for $unit"
awk -v e="$exposure" 'BEGIN { exit !(e <= 2.0) }' || fail "the unit's exposure is $exposure, over 2.0"
step "  exposure $exposure"

# --- the start, as systemd would do it -------------------------------------------------

[ "$(unit_value DynamicUser)" = yes ] || fail "the unit has no DynamicUser=yes (this test lays out its user)"
[ "$(unit_value StateDirectory)" = korvald-scores ] || fail "the unit's StateDirectory is not korvald-scores"
# A user of its own: a number of systemd's dynamic range that no user or group has.
uid=
for candidate in $(seq 61184 65519); do
    if ! getent passwd "$candidate" >/dev/null && ! getent group "$candidate" >/dev/null &&
        [ -z "$(find /tmp /var/tmp -maxdepth 1 -uid "$candidate" -print -quit 2>/dev/null)" ]; then
        uid=$candidate
        break
    fi
done
[ -n "$uid" ] || fail "no free number for the service's user"

# The unit's environment: systemd's own for a service, then its EnvironmentFile's.
env_file=$(unit_value EnvironmentFile)
env_file=${env_file#-}
declare -A unit_env=()
read_env_file() {
    local line name value
    unit_env=()
    [ -f "$env_file" ] || return 0
    while IFS= read -r line || [ -n "$line" ]; do
        [[ $line =~ ^[[:space:]]*([#\;]|$) ]] && continue
        [[ $line =~ ^[[:space:]]*([A-Za-z_][A-Za-z0-9_]*)=(.*)$ ]] || fail "$env_file: a line systemd would not read: $line"
        name=${BASH_REMATCH[1]} value=${BASH_REMATCH[2]}
        if [[ $value =~ ^\"(.*)\"[[:space:]]*$ ]] || [[ $value =~ ^\'(.*)\'[[:space:]]*$ ]]; then
            value=${BASH_REMATCH[1]}
        fi
        unit_env[$name]=$value
    done <"$env_file"
}

# ExecStart's words, $NAME split at white space and ${NAME} kept whole, as systemd does.
exec_words() {
    local word value parts
    exec_command=()
    read -r -a words <<<"$(unit_value ExecStart)"
    for word in "${words[@]}"; do
        if [[ $word =~ ^\$([A-Za-z_][A-Za-z0-9_]*)$ ]]; then
            value=${unit_env[${BASH_REMATCH[1]}]:-}
            read -r -a parts <<<"$value"
            exec_command+=("${parts[@]}")
        elif [[ $word =~ ^\$\{([A-Za-z_][A-Za-z0-9_]*)\}$ ]]; then
            exec_command+=("${unit_env[${BASH_REMATCH[1]}]:-}")
        elif [[ $word == *'$'* || $word == [-@+!:]* && ${#exec_command[@]} -eq 0 ]]; then
            fail "ExecStart has a form this test does not follow: $word"
        else
            exec_command+=("$word")
        fi
    done
}

# start_server LOG [TRACE]: the server as the unit starts it, in the background; with
# TRACE, under strace (every process, every call) into that file.
start_server() {
    local log=$1 trace=${2:-} tracer=() umask_value workdir
    read_env_file
    exec_words
    umask_value=$(unit_value UMask)
    workdir=$(unit_value WorkingDirectory)
    local environment=(PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin LANG=C.UTF-8 HOME=/
                       STATE_DIRECTORY="$state_link")
    for name in "${!unit_env[@]}"; do environment+=("$name=${unit_env[$name]}"); done
    if [ -n "$trace" ]; then tracer=(strace -f -qq -e signal=none -s 256 -o /proc/self/fd/3); fi
    # The mounts are the namespace's own: PrivateTmp, ProtectHome, the state folder, the
    # /proc and /dev below, and the system read-only but for the state folder
    # (ProtectSystem=strict).
    # shellcheck disable=SC2016
    setsid unshare --mount sh -c '
        set -e
        mount --make-rprivate /
        mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs /tmp
        for home in /home /root; do [ -d "$home" ] && mount -t tmpfs -o ro,mode=755 tmpfs "$home"; done
        # DynamicUser: /var/lib/private is root'"'"'s alone outside; inside, the service
        # reaches its own folder there and nothing else.
        mkdir /tmp/.state
        mount --bind "$1" /tmp/.state
        mount -t tmpfs -o mode=755 tmpfs /var/lib/private
        mkdir "$1"
        mount --move /tmp/.state "$1"
        rmdir /tmp/.state
        mount -o remount,ro /var/lib/private
        # ProtectProc=invisible, ProcSubset=pid: only its own processes, nothing else.
        mount -t proc -o hidepid=invisible,subset=pid proc /proc
        # PrivateDevices: a /dev of its own with the pseudo devices only.
        mkdir /tmp/.dev
        mount -t tmpfs -o mode=755,nosuid tmpfs /tmp/.dev
        for node in null zero full random urandom tty; do
            touch "/tmp/.dev/$node"
            mount --bind "/dev/$node" "/tmp/.dev/$node"
        done
        mkdir /tmp/.dev/shm
        mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs /tmp/.dev/shm
        mount --move /tmp/.dev /dev
        rmdir /tmp/.dev
        mount -o remount,bind,ro /
        cd "$2"
        umask "$3"
        shift 3
        exec "$@"' sh "$state" "$workdir" "$umask_value" \
        "${tracer[@]}" setpriv --reuid="$uid" --regid="$uid" --clear-groups --no-new-privs \
        --inh-caps=-all --bounding-set=-all env -i "${environment[@]}" "${exec_command[@]}" \
        >"$log" 2>&1 3>"${trace:-/dev/null}" &
    server=$!
    port=
    for _ in $(seq 1 300); do
        port=$(sed -n 's|^korvald-scores: serving http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$log")
        [ -n "$port" ] && return 0
        kill -0 "$server" 2>/dev/null || { cat "$log"; fail "the server did not start"; }
        sleep 0.1
    done
    cat "$log"
    fail "the server did not say where it listens"
}

# The server is the oldest of its name in the start's process group (the checkers are
# its children): SIGTERM to it, as systemctl stop sends.
stop_server() {
    [ -n "$server" ] || return 0
    local pid status=0
    pid=$(pgrep -g "$server" -o -x korvald-scores) || true
    [ -z "$pid" ] || kill -TERM "$pid"
    wait "$server" || status=$?
    server=
    return "$status"
}

# DynamicUser's StateDirectory: the folder in /var/lib/private (root's alone), a link to it
# in /var/lib.
if [ ! -d /var/lib/private ]; then
    mkdir -m 0700 /var/lib/private
    made_private=1
fi
mkdir -m 0700 "$state"
chown "$uid:$uid" "$state"
ln -s private/korvald-scores "$state_link"
made_state=1

step "the options file is the command line's: a free port and the test's real-time rule"
grep -q '^KORVALD_SCORES_OPTIONS="--bind 127.0.0.1 --port 8080"$' "$env_file" ||
    fail "$env_file does not hold the default options"
# As an operator edits it. --relax-real-time: the headless game plays faster than real time.
sed -i 's|^KORVALD_SCORES_OPTIONS=.*|KORVALD_SCORES_OPTIONS="--bind 127.0.0.1 --port 0 --workers 2 --relax-real-time"|' "$env_file"

step "the server starts as the unit would, and a game played with the installed game is listed"
start_server "$scratch/server.log" "$scratch/trace"
grep -q "from SQLite $state_link/scores.db, 2 checkers" "$scratch/server.log" ||
    { cat "$scratch/server.log"; fail "the server did not take the options file's --workers or the unit's --db"; }
keys="seed 5
5 space down
6 space up"
frame=400 shot=0
while [ "$frame" -lt 2620 ]; do
    held=$(( shot % 9 == 8 ? 33 : 1 ))
    keys+=$'\n'"$frame space down"$'\n'"$((frame + held)) space up"
    frame=$((frame + held + 7)) shot=$((shot + 1))
done
mkdir -p "$scratch/home" "$scratch/here"
printf '%s\n' "$keys" >"$scratch/here/game.txt"
(cd "$scratch/here" && env -u XDG_DATA_HOME HOME="$scratch/home" /usr/games/korvald --headless \
    --input game.txt --frames 3300 --score-server "http://127.0.0.1:$port") >"$scratch/game.log" 2>&1 ||
    { cat "$scratch/game.log"; fail "the installed game did not run"; }
score=$(sed -n 's/^korvald: game 1, score \([0-9]*\): verified and listed at rank 1$/\1/p' "$scratch/game.log")
[ -n "$score" ] || { cat "$scratch/game.log" "$scratch/server.log"; fail "the game was not verified and listed"; }
table() { curl -sf "http://127.0.0.1:$port/api/scores?period=all"; }
[ "$(table | jq -c '[.total, .entries[0].score]')" = "[1,$score]" ] ||
    fail "the table does not list the game's score $score: $(table)"
curl -sf "http://127.0.0.1:$port/scores" | grep -q "<td class=\"n\">$score</td>" ||
    fail "the table page does not show $score"
stop_server || fail "the server did not stop cleanly on SIGTERM: $(tail -n 5 "$scratch/server.log")"
grep -q '^korvald-scores: stopped$' "$scratch/server.log" || fail "the server did not say it stopped"
[ "$(stat -c '%u %a' "$state/scores.db")" = "$uid 600" ] ||
    fail "the table is not the service user's alone (UMask): $(stat -c '%U %a' "$state/scores.db")"
[ -z "$(find /tmp /var/tmp -maxdepth 1 -uid "$uid" 2>/dev/null)" ] || fail "the checkers left folders in the system's /tmp"

step "the server and its checkers keep to the unit's system calls, address families and memory"
# The groups systemd knows, each a line of names, nested groups expanded.
systemd-analyze syscall-filter >"$scratch/groups" 2>/dev/null
expand_filter() {
    awk -v want="$*" '
        /^$/ || /^#/ { group = ""; next }
        /^@/ { group = $1; next }
        /^[[:space:]]+[^#[:space:]]/ && group != "" { members[group] = members[group] " " $1 }
        function add(item,   list, n, i) {
            if (item ~ /^@/) { if (seen[item]++) return; n = split(members[item], list, " ")
                for (i = 1; i <= n; i++) add(list[i]) }
            else out[item] = 1
        }
        END { n = split(want, w, " "); for (i = 1; i <= n; i++) add(w[i]); for (s in out) print s }
    ' "$scratch/groups"
}
: >"$scratch/allowed"
: >"$scratch/denied"
while read -r filter; do
    if [[ $filter == '~'* ]]; then
        expand_filter "${filter#\~}" >>"$scratch/denied"
    else
        expand_filter "$filter" >>"$scratch/allowed"
    fi
done < <(unit_values SystemCallFilter)
[ -s "$scratch/allowed" ] || fail "the unit has no system-call allow list"
sort -u "$scratch/allowed" | comm -23 - <(sort -u "$scratch/denied") >"$scratch/permitted"
# The first process turns into the server by its exec; every other one is the server's.
awk '
    { pid = $1 }
    NR == 1 { first = pid }
    pid == first && !started { if ($2 ~ /^execve\("\/usr\/bin\/korvald-scores"/) started = 1; else next }
    { call = $2; if (call == "<...") call = $3; sub(/\(.*/, "", call); if (call ~ /^[a-z_0-9]+$/) print call }
' "$scratch/trace" | sort -u >"$scratch/used"
[ -s "$scratch/used" ] || fail "the trace holds no call of the server"
grep -q '^[0-9]* *execve("/usr/bin/korvald-scores", \["/usr/bin/korvald-scores", "--verify-worker"' \
    "$scratch/trace" || fail "the trace holds no checker process"
refused=$(comm -23 "$scratch/used" "$scratch/permitted" | tr '\n' ' ')
[ -z "$refused" ] || fail "calls the unit's SystemCallFilter refuses: $refused"
read -r -a families <<<"$(unit_value RestrictAddressFamilies)"
used_families=$(grep -o 'socket(AF_[A-Z0-9]*' "$scratch/trace" | sed 's/socket(//' | sort -u)
for family in $used_families; do
    [[ " ${families[*]} " == *" $family "* ]] || fail "a socket of $family, which RestrictAddressFamilies refuses"
done
if [ "$(unit_value MemoryDenyWriteExecute)" = yes ]; then
    ! grep -E '^[0-9]+ +(mmap|mprotect|pkey_mprotect)\(' "$scratch/trace" | grep PROT_WRITE |
        grep -q PROT_EXEC || fail "memory mapped both writable and runnable (MemoryDenyWriteExecute)"
fi
if [ "$(unit_value RestrictNamespaces)" = yes ]; then
    ! grep -E '^[0-9]+ +(clone|clone3|unshare|setns)\(.*CLONE_NEW' "$scratch/trace" | grep -q . ||
        fail "a new namespace made (RestrictNamespaces)"
fi
step "  $(wc -l <"$scratch/used") distinct calls, families: ${used_families//$'\n'/ }"

echo "==== apt remove korvald-scores"
apt-get remove -y -qq korvald-scores >/dev/null
left=()
while read -r path; do
    case $path in
        "$env_file") ;;  # a conffile: dpkg keeps it until the purge
        /. | /etc | /etc/default | /lib | /lib/systemd | /lib/systemd/system | /usr | /usr/bin | \
            /usr/share | /usr/share/doc | /usr/share/man | /usr/share/man/man1) ;;
        *) [ -e "$path" ] && left+=("$path") ;;
    esac
done <"$scratch/files"
((${#left[@]} == 0)) || fail "left behind after removal: ${left[*]}"
[ -f "$env_file" ] || fail "remove took the options file, which only purge takes"
[ -f "$state/scores.db" ] || fail "the table went with the package"

echo "==== apt purge korvald-scores"
apt-get purge -y -qq korvald-scores >"$scratch/purge.log" 2>&1
[ ! -e "$env_file" ] || fail "purge left the options file"
[ -f "$state/scores.db" ] || fail "purge took the table"
grep -q "score table stays in $state_link" "$scratch/purge.log" || fail "purge did not say where the table stays"

step "installed again over the table left behind, the server lists the game still"
install_packages
[ "$(grep -c '^KORVALD_SCORES_OPTIONS=' "$env_file")" = 1 ] || fail "no options file after the new install"
sed -i 's|^KORVALD_SCORES_OPTIONS=.*|KORVALD_SCORES_OPTIONS="--bind 127.0.0.1 --port 0 --workers 1"|' "$env_file"
start_server "$scratch/server-again.log"
[ "$(table | jq -c '[.total, .entries[0].score]')" = "[1,$score]" ] ||
    fail "the table left behind is not served again: $(table)"
stop_server || fail "the server did not stop cleanly the second time"

echo "package-test-scores: installed, sandbox checked (exposure $exposure), played, listed," \
    "removed and purged with the table kept, and served again"
