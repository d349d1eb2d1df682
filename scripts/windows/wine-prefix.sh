# Sourced by the Windows scripts.
# fresh_wine_prefix <template prefix> <new prefix>: a throw-away copy of the
# template, with hard links for the system files and real copies of what
# Wine writes to (registry files, the users' folders).
fresh_wine_prefix() {
    local template="$1" prefix="$2"
    rm -rf "$prefix"
    mkdir -p "$(dirname "$prefix")"
    cp -al "$template" "$prefix"
    rm -rf "$prefix/drive_c/users" "$prefix"/*.reg
    cp -a "$template/drive_c/users" "$template"/*.reg "$prefix/"
    mv "$prefix/users" "$prefix/drive_c/users"
}
