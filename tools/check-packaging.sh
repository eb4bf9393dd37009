#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Validates what the install target and the Windows resources carry: builds Kivo in
# a temporary folder with Debian's build flags, installs it into a temporary prefix,
# checks the desktop entry, the icons, the AppStream metainfo and the manual page
# there, builds the Debian package with CPack and checks its control data, its
# contents and what lintian says of it, checks that the translations are complete,
# and compiles the Windows resources where a Windows resource compiler is at hand.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh --tests
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

app_id=com.benthicore.Kivo
# Addresses under the reserved top-level domain .invalid stand in for the project's own.
homepage=https://kivo.invalid/
author="The Kivo developers"
email=maintainer@kivo.invalid
version=$(sed -n 's/^project(Kivo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
icon_sizes=(16 32 48 64 128 256)

fail() {
    echo "check-packaging: FAILED: $*" >&2
    exit 1
}

passed() {
    echo "check-packaging: ok: $*"
}

configure() {
    local build_dir=$1
    shift
    cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release \
        -DKIVO_BUILD_TESTS=OFF -DKIVO_BUILD_BENCHMARKS=OFF "$@" >"$build_dir.log" 2>&1 \
        || { cat "$build_dir.log" >&2; fail "configure $build_dir"; }
}

expected_files() {
    echo usr/bin/kivo
    echo "usr/share/applications/$app_id.desktop"
    echo "usr/share/metainfo/$app_id.metainfo.xml"
    for size in "${icon_sizes[@]}"; do
        echo "usr/share/icons/hicolor/${size}x${size}/apps/kivo.png"
    done
    echo usr/share/icons/hicolor/scalable/apps/kivo.svg
    echo usr/share/man/man1/kivo.1.gz
    echo usr/share/doc/kivo/copyright
}

# The installed files and those only the Debian package carries.
packaged_files() {
    expected_files
    echo usr/share/doc/kivo/changelog.Debian.gz
    echo usr/share/lintian/overrides/kivo
}

# Name, generic name, comment and keywords of the desktop entry, and name and
# summary of the metainfo, in each language of the interface.
check_translated_entries() {
    local desktop=$1 metainfo=$2 language key
    for language in fa ar; do
        for key in Name GenericName Comment Keywords; do
            grep -q "^$key\[$language\]=." "$desktop" || fail "$desktop has no $key[$language]"
        done
        for key in name summary; do
            grep -q "<$key xml:lang=\"$language\">" "$metainfo" || fail "$metainfo has no $key in $language"
        done
    done
}

desktop_key() {
    sed -n "s/^$2=//p" "$1"
}

metainfo_screenshot() {
    sed -n 's|.*<image>\(.*\)</image>.*|\1|p' "$1"
}

check_metainfo() {
    local file=$1 expected_screenshot=$2
    appstreamcli validate --no-net "$file" >"$work/appstream.log" 2>&1 \
        || { cat "$work/appstream.log" >&2; fail "appstreamcli validate $file"; }
    [ "$(metainfo_screenshot "$file")" = "$expected_screenshot" ] \
        || fail "screenshot of $file is '$(metainfo_screenshot "$file")', not '$expected_screenshot'"
}

# The metainfo with other addresses and an author name that needs XML escaping:
# homepage | screenshot URL | author | expected screenshot
check_metainfo_variants() {
    local rows=(
        "||R&D <Kivo>|"
        "https://kivo.invalid|https://media.kivo.invalid/kivo.png|$author|https://media.kivo.invalid/kivo.png"
    )
    local n=0 row row_homepage row_screenshot row_author expected
    for row in "${rows[@]}"; do
        IFS='|' read -r row_homepage row_screenshot row_author expected <<<"$row"
        n=$((n + 1))
        configure "$work/variant$n" "-DKIVO_HOMEPAGE=$row_homepage" \
            "-DKIVO_SCREENSHOT_URL=$row_screenshot" "-DKIVO_AUTHOR_NAME=$row_author"
        check_metainfo "$work/variant$n/packaging/$app_id.metainfo.xml" "$expected"
    done
    passed "metainfo variants validate and carry the expected screenshot"
}

check_installed_tree() {
    local root=$1
    diff -u <(expected_files | sort) <(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort) \
        || fail "installed files differ from the expected list"

    local desktop="$root/usr/share/applications/$app_id.desktop"
    desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
    local exec icon
    exec=$(desktop_key "$desktop" Exec)
    [ -x "$root/usr/bin/${exec%% *}" ] || fail "Exec=$exec names no installed program"
    icon=$(desktop_key "$desktop" Icon)
    for size in "${icon_sizes[@]}"; do
        [ -f "$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png" ] \
            || fail "Icon=$icon has no ${size}x${size} image"
    done
    [ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "Icon=$icon has no scalable image"
    [ "$(desktop_key "$desktop" StartupNotify)" = true ] || fail "the desktop entry does not ask for startup notification"
    check_translated_entries "$desktop" "$root/usr/share/metainfo/$app_id.metainfo.xml"
    grep -q "^Copyright: [0-9]\{4\} $author\$" "$root/usr/share/doc/kivo/copyright" \
        || fail "the copyright file does not name the year and $author"

    check_metainfo "$root/usr/share/metainfo/$app_id.metainfo.xml" "${homepage}screenshots/kivo.png"
    appstreamcli validate-tree --no-net "$root" >"$work/appstream-tree.log" 2>&1 \
        || { cat "$work/appstream-tree.log" >&2; fail "appstreamcli validate-tree"; }
    passed "installed files, desktop entry and metainfo"
}

# Every source file says under which licence it is.
check_licence_headers() {
    local missing
    missing=$(git ls-files '*.cpp' '*.h' '*.sh' '*.cmake' 'CMakeLists.txt' '*/CMakeLists.txt' .ci/run \
        | xargs grep -L 'SPDX-License-Identifier: GPL-3.0-or-later' || true)
    [ -z "$missing" ] || fail "no SPDX licence header in: $missing"
    passed "every source file names its licence"
}

# Builds the icon generator and draws all of the art into $work/art.
draw_current_art() {
    cmake -S tools/iconart -B "$work/iconart" >"$work/iconart.log" 2>&1 \
        && cmake --build "$work/iconart" --parallel "$(nproc)" >>"$work/iconart.log" 2>&1 \
        || { cat "$work/iconart.log" >&2; fail "build tools/iconart"; }
    QT_QPA_PLATFORM=offscreen "$work/iconart/kivo-iconart" "$work/art" --hicolor "$work/art/hicolor" \
        --svg "$work/art/kivo.svg" 2>/dev/null || fail "kivo-iconart"
}

# The committed images must be what the icon generator draws, up to the rounding
# by which the raster engine's code paths for different CPUs differ.
check_icons_match_art() {
    local artdiff="$work/iconart/kivo-artdiff"
    QT_QPA_PLATFORM=offscreen "$artdiff" packaging/icons/hicolor "$work/art/hicolor" \
        || fail "packaging/icons/hicolor is not the current art"
    QT_QPA_PLATFORM=offscreen "$artdiff" Images/icons "$work/art/icons" \
        || fail "Images/icons is not the current art"
    QT_QPA_PLATFORM=offscreen "$artdiff" Images/rad.ico "$work/art/rad.ico" \
        || fail "Images/rad.ico is not the current art"
    passed "theme icons are the application icon's art"
}

deb_field() {
    dpkg-deb -f "$1" "$2"
}

check_deb() {
    local build_dir=$1 arch deb
    (cd "$build_dir" && cpack -G DEB -B "$work/deb") >"$work/cpack.log" 2>&1 \
        || { cat "$work/cpack.log" >&2; fail "cpack -G DEB"; }
    arch=$(dpkg --print-architecture)
    deb="$work/deb/kivo_${version}-1_${arch}.deb"
    [ -f "$deb" ] || fail "no $deb"
    dpkg-deb -I "$deb"

    local field expected
    for field in "Package=kivo" "Version=${version}-1" "Architecture=$arch" \
        "Maintainer=$author <$email>" "Homepage=$homepage" "Section=editors"; do
        expected=${field#*=}
        [ "$(deb_field "$deb" "${field%%=*}")" = "$expected" ] \
            || fail "${field%%=*} is '$(deb_field "$deb" "${field%%=*}")', not '$expected'"
    done

    local depends dependency
    depends=$(deb_field "$deb" Depends)
    for dependency in 'libqt5core5a \(>= ' 'libqt5gui5 \(>= ' 'libqt5widgets5 \(>= ' 'qtbase-abi-5-'; do
        grep -Eq "(^|, )$dependency" <<<"$depends" || fail "Depends lacks ${dependency%% *}: $depends"
    done
    ! grep -q fonts- <<<"$depends" || fail "Depends names fonts, which are only recommended: $depends"
    local recommends="fonts-sil-scheherazade | fonts-noto-core, fonts-liberation2, qttranslations5-l10n, hunspell-en-us, myspell-fa, hunspell-ar"
    [ "$(deb_field "$deb" Recommends)" = "$recommends" ] || fail "Recommends is '$(deb_field "$deb" Recommends)'"

    local listing
    listing=$(dpkg-deb -c "$deb")
    diff -u <(packaged_files | sort) \
        <(awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' <<<"$listing" | sort) \
        || fail "package contents differ from the installed files and the package's own"
    awk '$2 != "root/root" { exit 1 }' <<<"$listing" || fail "package files not owned by root"
    awk '$6 == "./usr/bin/kivo" && $1 != "-rwxr-xr-x" { exit 1 }
         $1 ~ /^-/ && $6 != "./usr/bin/kivo" && $1 != "-rw-r--r--" { exit 1 }
         $1 ~ /^d/ && $1 != "drwxr-xr-x" { exit 1 }' <<<"$listing" \
        || fail "package file modes: $listing"
    passed "Debian package control data and contents"
    check_lintian "$deb"
    check_packaged_program "$deb"
}

# lintian at its default level: no error and no warning.
check_lintian() {
    local deb=$1
    lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 \
        || { cat "$work/lintian.log" >&2; fail "lintian $deb"; }
    ! grep -E '^[EW]: ' "$work/lintian.log" || fail "lintian reports errors or warnings"
    passed "lintian reports no errors or warnings"
}

# The packaged program is stripped and built with every hardening feature of
# Debian's build flags (fortification shows in the compiler flags only, since the
# program may call no fortifiable function).
check_packaged_program() {
    local deb=$1 program="$work/unpacked/usr/bin/kivo"
    dpkg-deb -x "$deb" "$work/unpacked"
    # Read whole before grep looks at it: an early match must not cut readelf off.
    local sections header segments dynamic symbols
    sections=$(readelf -SW "$program")
    header=$(readelf -hW "$program")
    segments=$(readelf -lW "$program")
    dynamic=$(readelf -dW "$program")
    symbols=$(readelf --dyn-syms -W "$program")
    ! grep -E ' \.(symtab|comment|debug_[a-z]+|note) ' <<<"$sections" \
        || fail "usr/bin/kivo keeps symbols, debugging data or compiler notes"
    grep -q 'Type:.*DYN' <<<"$header" || fail "usr/bin/kivo is not position independent"
    grep -q GNU_RELRO <<<"$segments" || fail "usr/bin/kivo has no read-only relocations"
    grep -q BIND_NOW <<<"$dynamic" || fail "usr/bin/kivo is not linked with -z now"
    grep -q __stack_chk_fail <<<"$symbols" || fail "usr/bin/kivo has no stack protector"
    grep -q -- -D_FORTIFY_SOURCE "$build_dir/CMakeFiles/kivocore.dir/flags.make" \
        || fail "the packaged build is not fortified"
    passed "packaged program stripped and hardened"
}

# Without a maintainer's address there is no package, and cpack says why.
check_package_needs_contact() {
    configure "$work/nocontact" "-DKIVO_AUTHOR_EMAIL="
    if (cd "$work/nocontact" && cpack -G DEB -B "$work/nocontact-deb") >"$work/nocontact.log" 2>&1; then
        fail "cpack built a package without a maintainer's address"
    fi
    grep -q 'KIVO_AUTHOR_EMAIL' "$work/nocontact.log" || { cat "$work/nocontact.log" >&2; fail "cpack does not say what is missing"; }
    passed "no package without a maintainer's address"
}

check_manpage() {
    local page="$1/usr/share/man/man1/kivo.1.gz" rendered
    rendered=$(MANWIDTH=80 man --warnings -l "$page" 2>"$work/man.log") || fail "man -l $page"
    [ ! -s "$work/man.log" ] || { cat "$work/man.log" >&2; fail "man reports problems in $page"; }
    grep -q 'kivo \[FILE\]' <<<"$rendered" || fail "the manual page has no synopsis: $rendered"
    for section in NAME SYNOPSIS DESCRIPTION FILES; do
        grep -q "^$section" <<<"$rendered" || fail "the manual page has no $section section"
    done
    passed "manual page renders"
}

# Every message of the code and the forms has a finished translation, and the
# catalogues hold no message the program no longer shows.
check_translations() {
    mkdir -p "$work/ts"
    cp translations/*.ts "$work/ts/"
    lupdate -no-obsolete -locations none app document editing forms search -ts "$work"/ts/*.ts \
        >"$work/lupdate.log" 2>&1 || { cat "$work/lupdate.log" >&2; fail "lupdate"; }
    local ts
    for ts in "$work"/ts/*.ts; do
        if grep -q 'type="unfinished"' "$ts"; then
            grep -B2 'type="unfinished"' "$ts" | grep '<source>' >&2
            fail "translations/${ts##*/} lacks these translations (cmake --build BUILD --target kivo_lupdate adds them)"
        fi
        diff -u "translations/${ts##*/}" "$ts" || fail "translations/${ts##*/} is not up to date with the code"
    done
    passed "translations complete"
}

# Whether two SVG files say the same but for the last digits of their numbers,
# which another machine's floating point may round otherwise.
same_svg() {
    perl -e '
        local $/;
        my @parts = map { open my $in, "<", $_ or die "$_: $!\n"; [split /(-?\d+(?:\.\d+)?(?:e[-+]?\d+)?)/, <$in>] } @ARGV;
        my ($a, $b) = @parts;
        exit 1 if @$a != @$b;
        for my $i (0 .. $#$a) {
            next if $a->[$i] eq $b->[$i];
            exit 1 if $i % 2 == 0 || abs($a->[$i] - $b->[$i]) > 0.01;
        }' "$1" "$2"
}

# The committed scalable icon is what the icon generator draws.
check_scalable_icon() {
    same_svg "$work/art/kivo.svg" packaging/icons/kivo.svg || fail "packaging/icons/kivo.svg is not the current art"
    passed "scalable icon is the application icon's art"
}

windres_version_block() {
    sed -n '/VERSIONINFO/,$p' "$1" | sed 's/^[[:space:]]*//'
}

# Compiles the resources as the build configured them, reads them back as text and
# compares what the shell shows.
# Without a MinGW compiler (hence without its headers) a minimal winver.h with the
# standard values of the three names the script uses stands in.
check_windows_resources() {
    local build_dir=$1 windres=x86_64-w64-mingw32-windres
    if ! command -v "$windres" >/dev/null; then
        echo "check-packaging: skipped: $windres is not installed"
        return
    fi
    local preprocess=()
    if ! command -v x86_64-w64-mingw32-gcc >/dev/null; then
        mkdir -p "$work/winver"
        printf '#define VS_VERSION_INFO 1\n#define VOS__WINDOWS32 0x00000004L\n#define VFT_APP 0x00000001L\n' \
            >"$work/winver/winver.h"
        preprocess=(--preprocessor=gcc --preprocessor-arg=-E --preprocessor-arg=-xc
            --preprocessor-arg=-DRC_INVOKED --include-dir="$work/winver")
    fi
    (cd "$work" && "$windres" "${preprocess[@]}" "$build_dir/packaging/windows/kivo.rc" -O res -o kivo.res) \
        || fail "windres cannot compile the configured packaging/windows/kivo.rc.in"
    "$windres" -i "$work/kivo.res" -O rc >"$work/kivo-readback.rc"

    grep -q '^"IDI_ICON1" 14 /\* RT_GROUP_ICON \*/' "$work/kivo-readback.rc" || fail "no icon group IDI_ICON1"
    grep -q 'Has 6 elements' "$work/kivo-readback.rc" || fail "IDI_ICON1 does not hold six images"
    local numbers="${version//./, }, 0"
    diff -u - <(windres_version_block "$work/kivo-readback.rc") <<EOF || fail "version block"
1 VERSIONINFO
FILEVERSION $numbers
PRODUCTVERSION $numbers
FILEOS 0x4
FILETYPE 0x1
BEGIN
BLOCK "StringFileInfo"
BEGIN
BLOCK "040904b0"
BEGIN
VALUE "CompanyName", ""
VALUE "FileDescription", ""
VALUE "FileVersion", "$version.0"
VALUE "LegalCopyright", ""
VALUE "OriginalFilename", "Viro.ruz"
VALUE "ProductName", "Kivo"
VALUE "ProductVersion", "$version.0"
END
END
BLOCK "VarFileInfo"
BEGIN
VALUE "Translation", 0x409, 1200
END
END
EOF
    passed "Windows resources"
}

# The package is built from a copy of the tree whose files the group may write,
# as a checkout or an unpacking under umask 0002 leaves them: the modes of the
# packaged files must not follow those of the sources.
source_dir="$work/source"
mkdir "$source_dir"
git ls-files -z --cached --others --exclude-standard \
    | tar --null -T - --mode=g+w -cf - \
    | (umask 0002 && tar -xf - -C "$source_dir")
[ "$(stat -c %a "$source_dir/packaging/linux/lintian-overrides")" = 664 ] \
    || fail "the copy of the tree is not unpacked with umask 0002"

check_licence_headers
check_metainfo_variants
draw_current_art
check_icons_match_art
check_scalable_icon
check_translations
check_package_needs_contact

build_dir="$work/build"
configure "$build_dir" "-DKIVO_HOMEPAGE=$homepage" -DKIVO_SCREENSHOT_URL= \
    "-DKIVO_AUTHOR_NAME=$author" "-DKIVO_AUTHOR_EMAIL=$email" -DKIVO_DEB_BUILD_FLAGS=ON
cmake --build "$build_dir" --parallel "$(nproc)" >"$work/build.log" 2>&1 \
    || { cat "$work/build.log" >&2; fail "build"; }
cmake --install "$build_dir" --prefix "$work/root/usr" >/dev/null
check_installed_tree "$work/root"
check_manpage "$work/root"
check_deb "$build_dir"
check_windows_resources "$build_dir"
echo "check-packaging: all checks passed"
