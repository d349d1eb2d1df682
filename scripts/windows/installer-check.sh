#!/usr/bin/env bash
# Makes the Windows setup and checks it under Wine as an administrator would
# use it, each case in a fresh throw-away prefix copied from the template:
#   installer-check.sh <build-windows folder> <template Wine prefix>
# Needs a display for the app's window (build-and-test.sh starts Xvfb).
#   1. silent install: files, shortcuts, the "Apps & features" entry, the
#      installed binaries' version resource; the installed app paints its
#      window and the installed VST3 loads and processes; silent uninstall
#      leaves nothing of the product but keeps the user's presets and settings;
#   2. upgrade to a higher version in place (one entry, the user's files kept),
#      same-version repair, refused downgrade, the plug-in alone;
#   3. a failed install: its exit code, and a second run that mends it.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "$1" && pwd)"
template="$2"
readers="$root/tests/windows/installer"
work="$build/installer"
source "$root/scripts/windows/wine-prefix.sh"

export WINEDEBUG=-all
# No menu entries in the throw-away home for the shortcuts the setup makes.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

version="$(sed -n 's/^project(ZemSorn VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
IFS=. read -r major minor _ <<< "$version"
newer="$major.$((minor + 1)).0"
setup="$("$root/scripts/windows/make-installer.sh" "$build" "$version")"
setup_newer="$("$root/scripts/windows/make-installer.sh" "$build" "$newer" "$work/ZEM-SORN-$newer-x64-setup.exe")"
echo "installer: $(basename "$setup") ($(du -k "$setup" | cut -f1) KiB), $(basename "$setup_newer") for the upgrade"

failures=0
check() { # <what> <command...>: reports and counts, goes on
    if "${@:2}"; then echo "  ok   $1"; else echo "  FAIL $1" >&2; failures=$((failures + 1)); fi
}
same() { [ "$1" = "$2" ] || { echo "       got '$1', expected '$2'" >&2; return 1; }; }
absent() { [ ! -e "$1" ] || { echo "       still there: $1" >&2; return 1; }; }

prefix=""
cleanup() { [ -z "$prefix" ] || WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true; }
trap cleanup EXIT

# new_case <name>: a fresh prefix and the paths inside it.
new_case() {
    cleanup
    echo "== installer: $1"
    prefix="$work/$1/prefix"
    fresh_wine_prefix "$template" "$prefix"
    log="$work/$1/wine.log"
    : > "$log"
    c="$prefix/drive_c"
    instdir="$c/Program Files/KARNWORKS/ZEM-SORN"
    vst3="$c/Program Files/Common Files/VST3/ZEM-SORN.vst3"
    dll="$vst3/Contents/x86_64-win/ZEM-SORN.vst3"
    start_menu_lnk="$c/ProgramData/Microsoft/Windows/Start Menu/Programs/ZEM-SORN.lnk"
    desktop_lnk="$c/users/Public/Desktop/ZEM-SORN.lnk"
    local user
    user="$(ls "$c/users" | grep -v -x -e Public -e Default | head -n1)"
    documents="$c/users/$user/Documents"
    settings="$c/users/$user/AppData/Roaming/ZEM-SORN.settings"
}

win() { "$root/scripts/windows/wine.sh" "$prefix" "$@"; }
# run <program> [args]: runs it and everything it starts to the end; prints the exit code.
run() {
    local rc=0
    win "$@" >> "$log" 2>&1 || rc=$?
    WINEPREFIX="$prefix" wineserver -w
    echo "$rc"
}

app_windows='C:\Program Files\KARNWORKS\ZEM-SORN\ZEM-SORN.exe'
uninstaller_windows='C:\Program Files\KARNWORKS\ZEM-SORN\Uninstall.exe'
# batch <command line>: runs it from a .cmd file, as a deployment script does:
# cmd passes the line on as written (NSIS wants _?= unquoted) and waits.
batch() {
    printf '@%s\r\n@exit /b %%ERRORLEVEL%%\r\n' "$1" > "$c/zem-check.cmd"
    run cmd /c 'C:\zem-check.cmd'
    rm -f "$c/zem-check.cmd"
}

uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
reg_value() { # <key> <name>
    win reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
entries() { win reg query "$uninstall_key" 2>/dev/null | tr -d '\r' | grep -c -i 'zem' || true; }
lnk() { python3 "$readers/lnk-target.py" "$1" | sed -n "s/^$2=//p"; }
pe() { python3 "$readers/pe-version.py" "$1" | sed -n "s/^$2=//p"; }

# The user's own files, as the app and the editor keep them.
user_files=()
make_user_files() {
    mkdir -p "$documents/KARNWORKS/ZEM-SORN/Presets" "$documents/KARNWORKS/ZEM" "$(dirname "$settings")"
    echo '<?xml version="1.0" encoding="UTF-8"?><ZEMPRESET name="Mine"/>' > "$documents/KARNWORKS/ZEM-SORN/Presets/Mine.zemp"
    echo light > "$documents/KARNWORKS/ZEM/theme.txt"
    echo 900 > "$documents/KARNWORKS/ZEM/window_ZEM-SORN.txt"
    echo '<?xml version="1.0" encoding="UTF-8"?><PROPERTIES/>' > "$settings"
    user_files=("$documents/KARNWORKS/ZEM-SORN/Presets/Mine.zemp" "$documents/KARNWORKS/ZEM/theme.txt"
                "$documents/KARNWORKS/ZEM/window_ZEM-SORN.txt" "$settings")
    user_sums="$(sha256sum "${user_files[@]}")"
}
user_files_kept() { same "$(sha256sum "${user_files[@]}" 2>&1)" "$user_sums"; }

installed_version_is() { same "$(reg_value "$uninstall_key\\ZEM-SORN" DisplayVersion)" "$1"; }

nothing_left() {
    local ok=0 found
    for f in "$instdir" "$c/Program Files/KARNWORKS" "$vst3" "$start_menu_lnk" "$desktop_lnk"; do
        absent "$f" || ok=1
    done
    # Below the user's folders only their own files may remain.
    found="$(find "$c" -iname '*zem-sorn*' ! -path "$documents/*" ! -path "$settings" | head)"
    [ -z "$found" ] || { echo "       left behind: $found" >&2; ok=1; }
    win reg query "$uninstall_key\\ZEM-SORN" > /dev/null 2>&1 && { echo "       the uninstall key is still there" >&2; ok=1; }
    win reg query 'HKLM\Software\KARNWORKS' > /dev/null 2>&1 && { echo "       HKLM\\Software\\KARNWORKS is still there" >&2; ok=1; }
    WINEPREFIX="$prefix" wineserver -w
    grep -q -i 'zem-sorn\|karnworks' "$prefix/system.reg" && { echo "       system.reg still names the product" >&2; ok=1; }
    return $ok
}

new_case install
check "silent install exits with 0" same "$(run "$setup" /S /DESKTOP)" 0
for f in ZEM-SORN.exe LICENSE.txt OFL.txt THIRD-PARTY.txt Uninstall.exe; do
    check "Program Files\\KARNWORKS\\ZEM-SORN\\$f" test -s "$instdir/$f"
done
check "the installed app is the built one" cmp -s "$instdir/ZEM-SORN.exe" "$build/ZemSorn_artefacts/RelWithDebInfo/Standalone/ZEM-SORN.exe"
check "the VST3 bundle in Common Files\\VST3" diff -r "$vst3" "$build/ZemSorn_artefacts/RelWithDebInfo/VST3/ZEM-SORN.vst3"
check "the licence texts end lines the Windows way" grep -q $'\r$' "$instdir/LICENSE.txt"
for link in "$start_menu_lnk" "$desktop_lnk"; do
    name="${link#"$c/"}"
    check "$name points at the app" same "$(lnk "$link" target)" "$app_windows"
    check "$name shows the app's icon" same "$(lnk "$link" icon)" "$app_windows"
    check "$name starts in the app's folder" same "$(lnk "$link" workdir)" 'C:\Program Files\KARNWORKS\ZEM-SORN'
done
key="$uninstall_key\\ZEM-SORN"
check "Apps & features: name" same "$(reg_value "$key" DisplayName)" "ZEM-SORN"
check "Apps & features: publisher" same "$(reg_value "$key" Publisher)" "KARNWORKS"
check "Apps & features: version" installed_version_is "$version"
check "Apps & features: icon" same "$(reg_value "$key" DisplayIcon)" 'C:\Program Files\KARNWORKS\ZEM-SORN\Uninstall.exe,0'
check "Apps & features: uninstall command" same "$(reg_value "$key" UninstallString)" '"C:\Program Files\KARNWORKS\ZEM-SORN\Uninstall.exe"'
size_kib=$(( $(reg_value "$key" EstimatedSize) ))
disk_kib=$(( $(du -sk --apparent-size "$instdir" | cut -f1) + $(du -sk --apparent-size "$vst3" | cut -f1) ))
echo "       size in Apps & features: $size_kib KiB, on disk $disk_kib KiB"
check "Apps & features: size within 5 % of the files" test $(( size_kib * 100 )) -ge $(( disk_kib * 95 )) -a $(( size_kib * 100 )) -le $(( disk_kib * 105 ))
check "exactly one entry" same "$(entries)" 1
for binary in "$instdir/ZEM-SORN.exe" "$dll"; do
    name="$(basename "$binary")"
    check "$name: product name" same "$(pe "$binary" ProductName)" "ZEM-SORN"
    check "$name: company" same "$(pe "$binary" CompanyName)" "KARNWORKS"
    check "$name: description" grep -q "^ZEM-SORN optical vocal compressor" <<< "$(pe "$binary" FileDescription)"
    check "$name: version" same "$(pe "$binary" FileVersion)/$(pe "$binary" ProductVersion)/$(pe "$binary" FixedFileVersion)" "$version/$version/$version.0"
    check "$name: icon 16 to 256 pixels" same "$(pe "$binary" IconSizes)" "16,32,48,256"
done
check "the installed app paints its window" \
    "$root/scripts/windows/stand-alone-check.sh" "$prefix" "$app_windows" "$work/installed-app-window.png"
WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
check "the installed VST3 loads and processes" \
    win "$build/tests/windows/zem_vst3_check.exe" 'C:\Program Files\Common Files\VST3\ZEM-SORN.vst3\Contents\x86_64-win\ZEM-SORN.vst3'
make_user_files
check "silent uninstall exits with 0" same "$(run "$uninstaller_windows" /S)" 0
check "uninstall leaves nothing of the product" nothing_left
check "uninstall keeps the user's presets, theme, window size and settings" user_files_kept

new_case upgrade
check "install $version" same "$(run "$setup" /S /DESKTOP)" 0
make_user_files
check "upgrade to $newer exits with 0" same "$(run "$setup_newer" /S)" 0
check "one entry after the upgrade" same "$(entries)" 1
check "the entry shows $newer" installed_version_is "$newer"
check "the upgrade keeps the desktop shortcut chosen before" test -f "$desktop_lnk"
check "the upgrade keeps the user's files" user_files_kept
rm "$instdir/ZEM-SORN.exe" "$dll"
check "reinstalling $newer exits with 0" same "$(run "$setup_newer" /S)" 0
check "reinstalling repairs the app and the plug-in" test -s "$instdir/ZEM-SORN.exe" -a -s "$dll"
check "one entry after the repair" same "$(entries)" 1
check "a downgrade to $version is refused with exit code 3" same "$(run "$setup" /S)" 3
check "the refused downgrade leaves $newer" installed_version_is "$newer"
check "the refused downgrade leaves the app" cmp -s "$instdir/ZEM-SORN.exe" "$build/ZemSorn_artefacts/RelWithDebInfo/Standalone/ZEM-SORN.exe"
check "reinstalling only the plug-in exits with 0" same "$(run "$setup_newer" /S /NOAPP)" 0
check "the app and its shortcuts are gone, the plug-in stays" \
    eval 'absent "$instdir/ZEM-SORN.exe" && absent "$start_menu_lnk" && absent "$desktop_lnk" && test -s "$dll"'
check "choosing neither app nor plug-in fails with exit code 4" same "$(run "$setup_newer" /S /NOAPP /NOVST3)" 4
# Waited for in place, as a deployment script does to learn the exit code; it
# can then not remove itself and its folder, which the script deletes.
check "silent uninstall in place exits with 0" \
    same "$(batch '"C:\Program Files\KARNWORKS\ZEM-SORN\Uninstall.exe" /S _?=C:\Program Files\KARNWORKS\ZEM-SORN')" 0
check "... and leaves only itself" same "$(ls "$instdir")" "Uninstall.exe"
rm -r "$c/Program Files/KARNWORKS"
check "uninstall leaves nothing of the product" nothing_left
check "uninstall keeps the user's files" user_files_kept

new_case failure
# A folder where the app goes makes writing it fail, as a running app does on Windows.
mkdir -p "$instdir/ZEM-SORN.exe"
check "a silent install that cannot write the app exits with 2" same "$(run "$setup" /S)" 2
check "... and leaves an entry to uninstall or repair it with" same "$(entries)" 1
rmdir "$instdir/ZEM-SORN.exe"
check "running the setup again then exits with 0" same "$(run "$setup" /S)" 0
check "... and installs the app" cmp -s "$instdir/ZEM-SORN.exe" "$build/ZemSorn_artefacts/RelWithDebInfo/Standalone/ZEM-SORN.exe"

cleanup
prefix=""
[ "$failures" -eq 0 ] || { echo "installer: $failures checks failed (logs in $work)" >&2; exit 1; }
echo "installer: all checks passed"
