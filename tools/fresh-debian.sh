#!/usr/bin/env bash
# Tries the README's commands on a fresh Debian in a chroot, on the committed tree (git archive
# of HEAD), the way a player meets them. Run as root on a Debian host with debootstrap,
# slirp4netns, Xvfb, xdotool and imagemagick.
#   tools/fresh-debian.sh DIR RELEASE root [COMMAND...]
#                              the commands named, in that order, as root without sudo: the
#                              first is the first the fresh system sees. "play" is ./build.sh
#                              play on a private X server until its title window shows;
#                              "install" is the README's source install (as the install mode
#                              below); any other is run as ./build.sh COMMAND, one argument
#                              each ("bench --short"). None named: test, then play.
#   tools/fresh-debian.sh DIR RELEASE user [COMMAND...]
#                              the same as a normal user through passwordless sudo
#   tools/fresh-debian.sh DIR RELEASE install [user]
#                              the source install without the tests, with only the packages
#                              the README lists, all as root; with "user", its packages and
#                              install through sudo and its build as a normal user
#   tools/fresh-debian.sh DIR RELEASE base
#                              only makes the fresh system's DIR/RELEASE/base.tar, where it is
#                              missing
#   tools/fresh-debian.sh DIR RELEASE play
#                              ./build.sh play alone, as root, with no display and offscreen:
#                              the game's packages, none of the tests', and build/ without the
#                              tests
# RELEASE is Debian's code name: trixie (13), bookworm (12), or testing.
# HELD (default: none) names packages the machine holds already, installed before anything
# else: HELD=libbenchmark-dev tools/fresh-debian.sh DIR trixie root test
# DIR keeps the fresh system as DIR/RELEASE/base.tar, made once and reused, and each run's
# chroot as DIR/RELEASE/root, made afresh; two releases can be tried at once in one DIR. The
# play check leaves DIR/RELEASE/title.png, the screen with the title window.
# JOBS (default: all processors) caps the build's and the tests' parallel jobs.
set -euo pipefail
if [ $# -lt 3 ] || [[ ! $3 =~ ^(root|user|install|play|base)$ ]] ||
    { [[ $3 =~ ^(play|base)$ ]] && [ $# -gt 3 ]; } ||
    { [ "$3" = install ] && { [ $# -gt 4 ] || [[ ! ${4:-user} = user ]]; }; }; then
    echo "usage: $0 DIR RELEASE root|user [COMMAND...] | $0 DIR RELEASE install [user]" \
        "| $0 DIR RELEASE play|base" >&2
    exit 2
fi
release=$2
dir=$(realpath -m "$1")/$release
mode=$3
further=("${@:4}")
repo=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
# The host's own Debian mirror, unless MIRROR names another.
host_mirror() {
    { cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '$1 == "URIs:" { print $2 }'
      awk '$1 == "deb" { print $2 }' /etc/apt/sources.list 2>/dev/null; } | grep -E '/debian/?$' | head -n1 || true
}
mirror=${MIRROR:-$(host_mirror)}
if [ -z "$mirror" ]; then
    echo "fresh-debian: no Debian mirror found in /etc/apt; set MIRROR" >&2
    exit 1
fi
jobs=${JOBS:-$(nproc)}
root=$dir/root
mkdir -p "$dir"

if [ ! -f "$dir/base.tar" ]; then
    rm -rf "$dir/base"
    debootstrap "$release" "$dir/base" "$mirror"
    tar -C "$dir/base" -cpf "$dir/base.tar.part" .
    mv "$dir/base.tar.part" "$dir/base.tar"
    rm -rf "$dir/base"
fi
if [ "$mode" = base ]; then
    exit 0
fi

# A chroot left mounted by an interrupted run must not be removed: it would reach into /dev.
if findmnt -rn -o TARGET | grep -q "^$root/"; then
    echo "fresh-debian: something is still mounted under $root" >&2
    exit 1
fi
rm -rf "$root"
mkdir "$root"
tar -C "$root" -xpf "$dir/base.tar"
# Debian's own package sources as a fresh install has them, stable updates and security
# updates included: the host's other sources are not the player's.
suites=$release
if [ "$release" != testing ]; then
    suites="$release $release-updates"
fi
rm -f "$root/etc/apt/sources.list" "$root"/etc/apt/sources.list.d/*
cat >"$root/etc/apt/sources.list.d/debian.sources" <<EOF
Types: deb
URIs: $mirror
Suites: $suites
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: ${mirror%/debian}/debian-security
Suites: $release-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
# Testing's index carries a date after which apt refuses it, which a mirror that keeps a copy
# of the archive may have passed; the stable releases' carry none.
if [ "$release" = testing ]; then
    echo 'Acquire::Check-Valid-Until "false";' >"$root/etc/apt/apt.conf.d/99fresh-testing"
fi
# No services start inside the chroot.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
# slirp4netns's resolver.
echo "nameserver 10.0.2.3" >"$root/etc/resolv.conf"

mounts=()
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
        umount "${mounts[i]}" || umount -l "${mounts[i]}"
    done
}
trap cleanup EXIT
mount_in() {
    mount "$@"
    mounts+=("${!#}")
}
mount_in -t proc proc "$root/proc"
mount_in -t sysfs sys "$root/sys"
mount_in --bind /dev "$root/dev"
mount_in --bind /dev/pts "$root/dev/pts"
mount_in -t tmpfs -o mode=1777 shm "$root/dev/shm"

# A network namespace of its own, reaching out through slirp4netns: the X servers of the
# tests bind abstract sockets, which would otherwise meet the host's servers of the same
# display number.
unshare --net sleep infinity &
holder=$!
pids+=("$holder")
# Ready once one of the loops below finds what it waits for within ten seconds.
waited() {
    for _ in $(seq 100); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
own_net() {
    [ "$(readlink "/proc/$holder/ns/net")" != "$(readlink /proc/self/ns/net)" ]
}
waited own_net
slirp4netns --configure --mtu=65520 --disable-host-loopback "$holder" tap0 >"$dir/slirp.log" 2>&1 &
pids+=($!)
in_net() {
    nsenter --net="/proc/$holder/ns/net" "$@"
}
net_up() {
    in_net ip -4 addr show tap0 2>/dev/null | grep -q inet
}
waited net_up || {
    echo "fresh-debian: slirp4netns gave the chroot no network" >&2
    cat "$dir/slirp.log" >&2
    exit 1
}
# Sets "run" to the command that runs what follows it in the chroot as root, or as the
# player given "player": a plain command, so that a job started in the background with it
# is the program itself, and ending it ends the program.
# build.sh's ctest -j takes nproc, which OMP_NUM_THREADS caps.
environment=(PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8
    CMAKE_BUILD_PARALLEL_LEVEL="$jobs" OMP_NUM_THREADS="$jobs")
as() {
    run=(nsenter --net="/proc/$holder/ns/net" chroot "$root")
    if [ "$1" = player ]; then
        run+=(runuser -u player -- env -i HOME=/home/player USER=player "${environment[@]}")
    else
        run+=(env -i HOME=/root "${environment[@]}")
    fi
}
in_chroot() {
    as "$1"
    "${run[@]}" "${@:2}"
}

# Starts ./build.sh play on a private X server in the chroot, waits for the title window,
# takes the screen into DIR/title.png and ends the game.
play() {
    local user=$1 source=$2 display window game status=0
    rm -f "$dir/display" "$dir/title.png"
    # The host's Xvfb, in the chroot's network namespace, whose abstract socket the game finds:
    # play's list holds no X server, and play may be the first command. Started as a command
    # of its own, not through in_net's subshell, so that the pid kept is the server's and the
    # cleanup ends it.
    nsenter --net="/proc/$holder/ns/net" Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp \
        3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
    pids+=($!)
    waited test -s "$dir/display" || {
        echo "fresh-debian: Xvfb did not start" >&2
        cat "$dir/xvfb.log" >&2
        return 1
    }
    display=:$(head -n1 "$dir/display")
    as "$user"
    "${run[@]}" bash -c "cd $source && DISPLAY=$display exec ./build.sh play" >"$dir/play.log" 2>&1 &
    local play=$!
    pids+=("$play")
    window=$(in_net env DISPLAY="$display" timeout 600 \
        xdotool search --sync --onlyvisible --classname picorado | head -n1) || {
        echo "fresh-debian: no title window showed" >&2
        cat "$dir/play.log" >&2
        return 1
    }
    # Time for the first paint.
    sleep 2
    in_net import -display "$display" -window root "$dir/title.png"
    game=$(in_net env DISPLAY="$display" xdotool getwindowpid "$window")
    kill "$game"
    wait "$play" || status=$?
    # The game ends by the signal it was sent.
    [ "$status" -eq 143 ] || {
        echo "fresh-debian: ./build.sh play ended with $status" >&2
        cat "$dir/play.log" >&2
        return 1
    }
    echo "fresh-debian: the title window showed on $display: $dir/title.png"
}

# The packages a machine holds already, asked for by hand as its owner would have.
held=()
read -ra held <<<"${HELD:-}"
if ((${#held[@]})); then
    echo "fresh-debian: the machine holds ${held[*]} already"
    in_chroot root apt-get update -qq
    in_chroot root env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${held[@]}"
fi

# The README's source install as USER in SOURCE: the packages exactly as its Install section
# lists them, and the install, through sudo for a normal user; the build as USER. Then the
# installed game starts.
source_install() {
    local user=$1 source=$2 packages status sudo=()
    read -ra packages < <(sed -n 's/^ *apt-get install \(.*qt6-base-dev.*\)$/\1/p' "$repo/README.md")
    if [ "$user" != root ]; then
        sudo=(sudo)
    fi
    echo "fresh-debian: installing ${packages[*]}"
    in_chroot "$user" "${sudo[@]}" apt-get update -qq
    in_chroot "$user" "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${packages[@]}"
    in_chroot "$user" bash -c "cd $source &&
        cmake --preset release -DCMAKE_INSTALL_PREFIX=/usr/local && cmake --build build-release"
    in_chroot "$user" "${sudo[@]}" cmake --install "$source/build-release"
    # The installed game starts: where no display opens it says so and exits with 1, on the
    # offscreen platform it runs until it is ended.
    status=0
    in_chroot root env -u DISPLAY /usr/local/bin/picorado || status=$?
    [ "$status" -eq 1 ] || { echo "fresh-debian: without a display: status $status" >&2; return 1; }
    status=0
    in_chroot root env QT_QPA_PLATFORM=offscreen timeout 5 /usr/local/bin/picorado || status=$?
    [ "$status" -eq 124 ] || { echo "fresh-debian: offscreen: status $status" >&2; return 1; }
    echo "fresh-debian: installed, and the installed game ran"
}

# Runs the commands given, in order, as USER in SOURCE; each one's time is told.
commands() {
    local user=$1 source=$2 command name start
    shift 2
    for command in "$@"; do
        start=$SECONDS
        name="./build.sh $command"
        if [ "$command" = install ]; then
            name="the source install"
        fi
        echo "fresh-debian: $name"
        if [ "$command" = play ]; then
            play "$user" "$source"
        elif [ "$command" = install ]; then
            source_install "$user" "$source"
        else
            in_chroot "$user" bash -c "cd $source && ./build.sh $command"
        fi
        echo "fresh-debian: $name took $((SECONDS - start)) s"
    done
}
if ((${#further[@]} == 0)); then
    further=(test play)
fi

# A normal user, "player", who may use sudo without a password.
make_player() {
    in_chroot root apt-get update -qq
    in_chroot root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq sudo
    in_chroot root useradd -m -s /bin/bash player
    echo "player ALL=(ALL) NOPASSWD: ALL" >"$root/etc/sudoers.d/player"
    chmod 440 "$root/etc/sudoers.d/player"
}

case "$mode" in
root)
    git -C "$repo" archive --prefix=picorado/ HEAD | tar -x -C "$root/root"
    commands root /root/picorado "${further[@]}"
    ;;
user)
    make_player
    git -C "$repo" archive --prefix=picorado/ HEAD | tar -x -C "$root/home/player"
    in_chroot root chown -R player:player /home/player/picorado
    commands player /home/player/picorado "${further[@]}"
    ;;
install)
    if [ "${4:-}" = user ]; then
        make_player
        git -C "$repo" archive --prefix=picorado/ HEAD | tar -x -C "$root/home/player"
        in_chroot root chown -R player:player /home/player/picorado
        source_install player /home/player/picorado
    else
        git -C "$repo" archive --prefix=picorado/ HEAD | tar -x -C "$root/root"
        source_install root /root/picorado
    fi
    ;;
play)
    git -C "$repo" archive --prefix=picorado/ HEAD | tar -x -C "$root/root"
    # Where no display opens the game says so and exits with 1, once built.
    status=0
    in_chroot root bash -c 'cd /root/picorado && ./build.sh play' 2>&1 | tee "$dir/play.log" ||
        status=${PIPESTATUS[0]}
    if [ "$status" -ne 1 ] || ! grep -q '^picorado: no display could be opened' "$dir/play.log"; then
        echo "fresh-debian: play without a display: status $status" >&2
        exit 1
    fi
    # On the offscreen platform it runs until it is ended; the build has nothing left to do.
    status=0
    in_chroot root env QT_QPA_PLATFORM=offscreen bash -c \
        'cd /root/picorado && exec timeout 30 ./build.sh play' || status=$?
    [ "$status" -eq 124 ] || { echo "fresh-debian: play offscreen: status $status" >&2; exit 1; }
    grep -qx 'BUILD_TESTING:BOOL=OFF' "$root/root/picorado/build/CMakeCache.txt" || {
        echo "fresh-debian: play configured build/ with the tests" >&2
        exit 1
    }
    # build.sh asked for none of the tests' packages (apt marks what it was asked for as
    # installed by hand); those that came as dependencies of the game's are listed.
    read -ra lab < <(bash -c 'eval "$(sed -n "/^tests=(/,/^)/p" "$1")" && echo "${tests[@]}"' \
        _ "$repo/build.sh")
    asked=()
    came=()
    for package in "${lab[@]}"; do
        if in_chroot root apt-mark showmanual "$package" | grep -qx "$package"; then
            asked+=("$package")
        elif in_chroot root dpkg-query -W -f='${Status}' "$package" 2>/dev/null |
            grep -q 'install ok installed'; then
            came+=("$package")
        fi
    done
    if ((${#asked[@]})); then
        echo "fresh-debian: play installed the tests' ${asked[*]}" >&2
        exit 1
    fi
    echo "fresh-debian: of the tests' packages these came with the game's: ${came[*]:-none}"
    echo "fresh-debian: play asked for none of the tests' ${#lab[@]} packages, and the game ran"
    ;;
esac
