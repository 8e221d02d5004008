# Sourced by the scripts that build libraries for another platform (windows-deps.sh,
# web-deps.sh): unpacks Debian's own source packages of the versions installed for Linux, so
# that every build links the same code. apt gets a private configuration with the source
# entries under $deps/apt (private-apt.sh); the system's apt configuration is not touched.
. "$top/scripts/private-apt.sh"

# debian_sources DEPS PKG:DEVPKG ...: PKG's source (the version DEVPKG was built from) in
# DEPS/src/PKG, unpacked once.
debian_sources() {
    deps=$1
    shift
    mkdir -p "$deps/src"
    private_apt_setup "$deps/apt" \
        "deb-src [signed-by=KEY] http://deb.debian.org/debian bookworm main" \
        "deb-src [signed-by=KEY] http://deb.debian.org/debian bookworm-updates main"
    private_apt update >/dev/null
    (
        cd "$deps/src"
        for pair in "$@"; do
            pkg=${pair%%:*}
            version=$(dpkg-query -W -f='${source:Version}' "${pair#*:}")
            [ -d "$pkg" ] && continue
            # A security update may have replaced the installed version in the archive since.
            if ! private_apt source --download-only "$pkg=$version" >/dev/null 2>&1; then
                echo "debian-sources: $pkg $version is no longer in the archive; taking its newest"
                private_apt source --download-only "$pkg" >/dev/null
            fi
            dpkg-source --no-check -x "$(ls -t "${pkg}"_*.dsc | head -n 1)" "$pkg" >/dev/null
        done
    )
}
