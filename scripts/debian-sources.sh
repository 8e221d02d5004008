# Sourced by the scripts that build libraries for another platform (windows-deps.sh,
# web-deps.sh): unpacks Debian's own source packages of the versions installed for Linux, so
# that every build links the same code. apt gets a private sources list with the source
# entries under $deps; the system's apt configuration is not touched.

# debian_sources DEPS PKG:DEVPKG ...: PKG's source (the version DEVPKG was built from) in
# DEPS/src/PKG, unpacked once.
debian_sources() {
    deps=$1
    shift
    mkdir -p "$deps/apt/lists/partial" "$deps/apt/cache/archives/partial" "$deps/src"
    key=/usr/share/keyrings/debian-archive-keyring.gpg
    cat > "$deps/apt/sources.list" <<LIST
deb-src [signed-by=$key] http://deb.debian.org/debian bookworm main
deb-src [signed-by=$key] http://deb.debian.org/debian bookworm-updates main
LIST
    apt_private() {
        apt-get -q -o Dir::Etc::SourceList="$deps/apt/sources.list" \
            -o Dir::Etc::SourceParts=/dev/null -o Dir::State::Lists="$deps/apt/lists" \
            -o Dir::Cache="$deps/apt/cache" "$@"
    }
    apt_private update >/dev/null
    (
        cd "$deps/src"
        for pair in "$@"; do
            pkg=${pair%%:*}
            version=$(dpkg-query -W -f='${source:Version}' "${pair#*:}")
            [ -d "$pkg" ] && continue
            # A security update may have replaced the installed version in the archive since.
            if ! apt_private source --download-only "$pkg=$version" >/dev/null 2>&1; then
                echo "debian-sources: $pkg $version is no longer in the archive; taking its newest"
                apt_private source --download-only "$pkg" >/dev/null
            fi
            dpkg-source --no-check -x "$(ls -t "${pkg}"_*.dsc | head -n 1)" "$pkg" >/dev/null
        done
    )
}
