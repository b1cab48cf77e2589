# Installs the Debian packages that building, testing and running need, when any is missing.
# Sourced by run.sh and test.sh.
kv_install_deps() {
    local wanted=(build-essential cmake ninja-build lld libgtest-dev libgmock-dev libbenchmark-dev
                  qt6-base-dev libreadstat-dev zlib1g-dev pspp locales xvfb xauth "$@")
    local missing=()
    local p
    for p in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -ne 0 ] && sudo="sudo"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

# The parser tests also run under a German locale, whose decimal separator is ",".
kv_install_test_locale() {
    locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && return 0
    localedef -i de_DE -f UTF-8 de_DE.UTF-8 2>/dev/null || echo "note: no de_DE.UTF-8 locale; its tests are skipped"
}
