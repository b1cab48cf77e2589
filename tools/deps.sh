# Installs the Debian packages that building, testing and running need, when any is missing.
# Sourced by run.sh and test.sh.
kv_install_deps() {
    local wanted=(build-essential cmake libgtest-dev libgmock-dev libbenchmark-dev
                  qt6-base-dev libreadstat-dev pspp "$@")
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
