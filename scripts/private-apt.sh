# Sourced by the scripts that fetch from Debian's archive for another platform (debian-sources.sh,
# arm64-sysroot.sh): apt with a configuration of its own under a folder, its sources, lists and
# cache there; the system's apt configuration, sources and packages are not touched.

# private_apt_setup DIR LINE...: DIR made ready, its sources list the LINEs (signed by Debian's
# archive key, KEY in them standing for the keyring's path).
private_apt_setup() {
    PRIVATE_APT=$1
    shift
    mkdir -p "$PRIVATE_APT/lists/partial" "$PRIVATE_APT/cache/archives/partial"
    key=/usr/share/keyrings/debian-archive-keyring.gpg
    : > "$PRIVATE_APT/sources.list"
    for line in "$@"; do
        echo "$line" | sed "s#KEY#$key#" >> "$PRIVATE_APT/sources.list"
    done
}

# private_apt ARG...: apt-get on the folder private_apt_setup made, with ARGs (options first).
private_apt() {
    apt-get -q -o Dir::Etc::SourceList="$PRIVATE_APT/sources.list" \
        -o Dir::Etc::SourceParts=/dev/null -o Dir::Etc::Preferences=/dev/null \
        -o Dir::Etc::PreferencesParts=/dev/null -o Dir::State::Lists="$PRIVATE_APT/lists" \
        -o Dir::Cache="$PRIVATE_APT/cache" "$@"
}
