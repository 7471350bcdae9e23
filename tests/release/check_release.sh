#!/usr/bin/env bash
# Checks the release files in dist/ as the people who download them would use them:
#   checksums   SHA256SUMS holds every file and each matches
#   source      the source tarball holds what git archive holds, builds with the README's
#               commands in another folder, and makes the same program and data as the release
#   deb         lintian passes on the package and the source package (no hardening tag), the
#               copyright file is machine-readable, the metainfo validates, the dependencies are SDL2's and
#               libopenmpt's; installed with dpkg -i it plays under Xvfb from another folder;
#               dpkg -r leaves none of its files behind
#   linux       unpacked into a folder with a space in its name, it plays from there
#   web         unpacked and served, the site shows the title card and plays in headless Chromium
#   windows     unpacked, tarvinox.exe plays under Wine
#   fresh       in fresh clones, scripts/cross windows first and scripts/run after it, and
#               scripts/run after a configure that failed, then scripts/cross windows
#   reproduce   (with --reproduce) a clone of the commit in another folder, with another cache
#               folder, makes the same source tarball, Linux tarball, package, Windows zip and web
#               zip, byte for byte; diffoscope shows any difference
# Each check prints PASS or FAIL; the last line reads "N passed, N failed".
# Usage: tests/release/check_release.sh [--reproduce]
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
dist="$root/dist"
window_test="$root/tests/window/run_window_test.sh"
reproduce=false
[ "${1:-}" != --reproduce ] || reproduce=true

work="$(mktemp -d /tmp/tarvinox-release-check-XXXXXX)"
trap 'rm -rf "$work"' EXIT
version="$(sed -nE 's/^project\(Tarvinox VERSION ([0-9][0-9.]*)[ )].*/\1/p' "$root/CMakeLists.txt")"
passed=0
failed=0

# Runs one check (a function) with its output in a log; shows the log when it fails.
check() {
    local name="$1"
    shift
    local log="$work/$name.log"
    printf '%-10s ... ' "$name"
    if ("$@") >"$log" 2>&1; then
        echo PASS
        passed=$((passed + 1))
    else
        echo FAIL
        sed 's/^/    /' "$log"
        failed=$((failed + 1))
    fi
}
fail() { echo "FAIL: $*" >&2; exit 1; }
# FILE (Windows' line ends or not) is the project's licence, word for word.
licence_is() { cmp -s <(tr -d '\r' <"$1") "$root/LICENSE" || fail "$1 is not the project's LICENSE"; }
# FILE holds the notices of everything built into a release file of KIND.
notices_in() { # KIND FILE
    "$root/scripts/lib/notices" check "$1" "$2" || fail "the third-party notices of $1"
    echo "$2: the notices of $("$root/scripts/lib/notices" count "$1") libraries"
}
need() { [ -f "$dist/$1" ] || fail "dist/ has no $1"; }

check_checksums() {
    need SHA256SUMS
    (cd "$dist" && sha256sum --strict -c SHA256SUMS) || fail "a checksum does not match"
    local listed present
    listed="$(awk '{print $2}' "$dist/SHA256SUMS" | sed 's/^\*//' | sort)"
    present="$(cd "$dist" && ls | grep -vx SHA256SUMS | sort)"
    [ "$listed" = "$present" ] || fail "SHA256SUMS lists: $listed; dist/ holds: $present"
}

check_source() {
    local tarball="tarvinox-$version.tar.gz"
    need "$tarball"
    diff <(tar -tzf "$dist/$tarball" | sort) <(git -C "$root" archive --prefix="tarvinox-$version/" HEAD | tar -t | sort) ||
        fail "the tarball does not hold what git archive holds"
    # The README's build, in a folder of its own.
    mkdir -p "$work/source"
    tar -xzf "$dist/$tarball" -C "$work/source"
    local src="$work/source/tarvinox-$version"
    (cd "$src" && cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTARVINOX_TESTS=OFF -DTARVINOX_BENCH=OFF &&
        cmake --build build --parallel "$(nproc)" --target tarvinox tarvinox_data) >"$work/source-build.log" 2>&1 ||
        { tail -n 30 "$work/source-build.log"; fail "the source tarball does not build"; }
    [ "$("$src/build/tarvinox" --version | head -n 1)" = "tarvinox $version" ] || fail "the built program's version"
    # The same program and data as the release's, though built in another folder.
    local linux="tarvinox-$version-linux-x86_64"
    if [ -f "$dist/$linux.tar.gz" ]; then
        tar -xzf "$dist/$linux.tar.gz" -C "$work/source"
        strip --remove-section=.comment --remove-section=.note --strip-unneeded -o "$work/source/built" \
            "$src/build/tarvinox"
        cmp "$work/source/built" "$work/source/$linux/tarvinox" || fail "the program differs from the release's"
        diff -r "$src/build/data" "$work/source/$linux/data" || fail "the data differ from the release's"
    fi
}

check_deb() {
    local deb="$dist/tarvinox_${version}_amd64.deb"
    need "$(basename "$deb")"
    # lintian on the binary and the source package: no error or warning, and no hardening tag
    # (those are only informational).
    need "tarvinox_$version.dsc"
    need "tarvinox_$version.tar.xz"
    local tags
    tags="$(lintian --fail-on error,warning --display-info "$deb" "$dist/tarvinox_$version.dsc")" ||
        { echo "$tags"; fail "lintian"; }
    echo "lintian: ${tags:-nothing to say}"
    ! grep -q 'hardening-' <<<"$tags" || fail "lintian finds hardening missing"
    # The source package builds the package, with the version the project's.
    dpkg-source -x "$dist/tarvinox_$version.dsc" "$work/unpacked-source" >/dev/null || fail "dpkg-source -x"
    [ "$(cd "$work/unpacked-source" && dpkg-parsechangelog -SVersion)" = "$version" ] ||
        fail "the source package's version is not $version"
    [ -x "$work/unpacked-source/debian/rules" ] || fail "the source package has no debian/rules"
    local depends
    depends="$(dpkg-deb -f "$deb" Depends)"
    echo "Depends: $depends"
    for lib in libsdl2-2.0-0 libopenmpt0 libhwy1; do
        grep -qE "(^|, )$lib( |,|$)" <<<"$depends" || fail "Depends lacks $lib"
    done
    dpkg-deb -x "$deb" "$work/deb"
    # The copyright file states the licence machine-readably, with the licence's whole text.
    local copyright="$work/deb/usr/share/doc/tarvinox/copyright"
    head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        fail "the copyright file is not machine-readable"
    grep -qx 'License: Expat' "$copyright" || fail "the copyright file names no Expat (MIT) licence"
    diff <(sed -n '/^ Permission/,$p' "$copyright" | sed 's/^ //; s/^\.$//') <(sed -n '/^Permission/,$p' "$root/LICENSE") ||
        fail "the copyright file's licence is not LICENSE's"
    appstreamcli validate --no-net "$work"/deb/usr/share/metainfo/*.metainfo.xml || fail "appstreamcli validate"

    dpkg -i "$deb" || fail "dpkg -i"
    local files
    files="$(dpkg -L tarvinox | while read -r f; do [ -d "$f" ] || echo "$f"; done)"
    grep -qx /usr/games/tarvinox <<<"$files" || fail "no /usr/games/tarvinox"
    grep -qx /usr/share/games/tarvinox/data/data29.dat <<<"$files" || fail "no data in /usr/share/games/tarvinox"
    local played=0
    "$window_test" elsewhere /usr/games/tarvinox /usr/share/games/tarvinox/data || played=1
    dpkg -r tarvinox || fail "dpkg -r"
    [ "$played" -eq 0 ] || fail "the installed program did not play"
    local left
    left="$(while read -r f; do [ ! -e "$f" ] || echo "$f"; done <<<"$files")"
    [ -z "$left" ] || fail "dpkg -r left: $left"
    [ ! -e /usr/share/games/tarvinox ] || fail "dpkg -r left /usr/share/games/tarvinox"
}

check_linux() {
    local name="tarvinox-$version-linux-x86_64"
    need "$name.tar.gz"
    local folder="$work/un packed"
    mkdir -p "$folder"
    tar -xzf "$dist/$name.tar.gz" -C "$folder"
    for f in tarvinox README LICENSE data/data1.dat data/data29.dat; do
        [ -f "$folder/$name/$f" ] || fail "the tarball has no $name/$f"
    done
    # The players' README names what to install and how to start it.
    for said in libsdl2-2.0-0 libopenmpt0 libhwy1 ./tarvinox; do
        grep -qF -- "$said" "$folder/$name/README" || fail "the README does not say $said"
    done
    licence_is "$folder/$name/LICENSE"
    [ "$("$root/scripts/lib/notices" count linux)" -eq 0 ] || notices_in linux "$folder/$name/THIRD-PARTY-NOTICES"
    "$window_test" elsewhere "$folder/$name/tarvinox" "$folder/$name/data"
}

check_web() {
    local name="tarvinox-$version-web"
    need "$name.zip"
    local folder="$work/web site"
    mkdir -p "$folder"
    unzip -q "$dist/$name.zip" -d "$folder"
    licence_is "$folder/$name/LICENSE.txt"
    grep -q "python3 -m http.server" "$folder/$name/README.txt" || fail "the README.txt does not say how to serve the site"
    grep -q '<p id="about">[^<]*MIT License' "$folder/$name/index.html" || fail "the page does not name its licence"
    notices_in web "$folder/$name/THIRD-PARTY-NOTICES.txt"
    (cd "$root/tests/web" && npm ci --no-audit --no-fund --loglevel=error >/dev/null) || fail "npm ci"
    TARVINOX_RELEASE_SITE="$folder/$name" TARVINOX_CHROMIUM="${TARVINOX_CHROMIUM:-$(command -v chromium)}" \
        node --test "$root/tests/release/site.test.mjs"
}

check_windows() {
    local name="tarvinox-$version-windows-x86_64"
    need "$name.zip"
    command -v wine >/dev/null || fail "Wine is not installed (scripts/cross installs it)"
    local folder="$work/win dows"
    mkdir -p "$folder"
    unzip -q "$dist/$name.zip" -d "$folder"
    [ -f "$folder/$name/README.txt" ] || fail "no README.txt beside tarvinox.exe"
    licence_is "$folder/$name/LICENSE.txt"
    notices_in windows "$folder/$name/THIRD-PARTY-NOTICES.txt"
    # Stripped: no symbol table, no debugging sections.
    local sections
    sections="$(x86_64-w64-mingw32-objdump -h "$folder/$name/tarvinox.exe")" || fail "objdump"
    ! grep -qE ' \.debug|/[0-9]+ ' <<<"$sections" || fail "tarvinox.exe has debugging sections"
    x86_64-w64-mingw32-nm "$folder/$name/tarvinox.exe" 2>&1 | grep -q "no symbols" || fail "tarvinox.exe has symbols"
    echo "tarvinox.exe: $(stat -c %s "$folder/$name/tarvinox.exe") bytes, stripped"
    # The Wine prefix scripts/cross makes and keeps in the cache (made here when it is not
    # there yet), with its settings: no .NET or HTML engine, no debugger.
    export WINEPREFIX="${XDG_CACHE_HOME:-$HOME/.cache}/tarvinox/windows/wine" WINEDEBUG=-all \
        WINEDLLOVERRIDES="mscoree,mshtml=,winedbg.exe=d"
    mkdir -p "$WINEPREFIX"
    local status=0
    RUNNER=wine KEY=alt+F4 "$window_test" elsewhere "$folder/$name/tarvinox.exe" "$folder/$name/data" || status=1
    wineserver -k 2>/dev/null || true
    [ "$status" -eq 0 ] || fail "tarvinox.exe did not play under Wine"
}

# A clone as its developers get it: nothing built yet, and the scripts run in either order.
# The second clone starts from a configure that failed (pkg-config looking only in an empty
# folder, as a cross build's settings would make it), which scripts/run must start again.
check_fresh() {
    local first="$work/fresh clone" second="$work/fresh clone 2" said
    for clone in "$first" "$second"; do
        git clone -q --no-hardlinks "$root" "$clone" || fail "git clone"
        git -C "$clone" checkout -q "$(git -C "$root" rev-parse HEAD)"
    done
    (cd "$first" && scripts/cross windows) || fail "scripts/cross windows, first in a fresh clone"
    said="$(cd "$first" && scripts/run --version)" || fail "scripts/run after scripts/cross"
    echo "$said"
    grep -qx "tarvinox $version" <<<"$said" || fail "scripts/run --version after scripts/cross said: $said"

    mkdir -p "$work/empty"
    ! (cd "$second" && PKG_CONFIG_LIBDIR="$work/empty" cmake -S . -B build -DCMAKE_BUILD_TYPE=Release) >/dev/null 2>&1 ||
        fail "the configure meant to fail did not"
    said="$(cd "$second" && scripts/run --version)" || fail "scripts/run after a failed configure"
    echo "$said"
    grep -qx "tarvinox $version" <<<"$said" || fail "scripts/run --version after a failed configure said: $said"
    (cd "$second" && scripts/cross windows) || fail "scripts/cross windows after scripts/run"
    [ -f "$second/build-windows/tarvinox.exe" ] || fail "no build-windows/tarvinox.exe"
}

check_reproduce() {
    local clone="$work/second clone"
    git clone -q --no-hardlinks "$root" "$clone" || fail "git clone"
    git -C "$clone" checkout -q "$(git -C "$root" rev-parse HEAD)"
    # Another user: the cache of the cross and browser builds in another folder, where the
    # Windows libraries and libopenmpt are built again. Debian's unpacked sources are copied
    # into it rather than fetched again.
    local cache="$work/cache-of-another-user"
    mkdir -p "$cache/tarvinox"
    cp -a "${XDG_CACHE_HOME:-$HOME/.cache}/tarvinox/debian-source" "$cache/tarvinox/" 2>/dev/null || true
    (cd "$clone" && XDG_CACHE_HOME="$cache" scripts/release --only source,linux,deb,windows,web) \
        >"$work/second-release.log" 2>&1 ||
        { tail -n 30 "$work/second-release.log"; fail "the second release failed"; }
    local differ=0
    for f in "tarvinox-$version.tar.gz" "tarvinox-$version-linux-x86_64.tar.gz" "tarvinox_${version}_amd64.deb" \
        "tarvinox_$version.dsc" "tarvinox_$version.tar.xz" "tarvinox-$version-windows-x86_64.zip" \
        "tarvinox-$version-web.zip"; do
        if cmp -s "$dist/$f" "$clone/dist/$f"; then
            echo "same: $f"
        else
            echo "DIFFERENT: $f"
            diffoscope --text - "$dist/$f" "$clone/dist/$f" | head -n 200
            differ=1
        fi
    done
    [ "$differ" -eq 0 ] || fail "the two releases differ"
}

check checksums check_checksums
check source check_source
check deb check_deb
check linux check_linux
check web check_web
check windows check_windows
check fresh check_fresh
! $reproduce || check reproduce check_reproduce
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
