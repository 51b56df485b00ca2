# Shared by the build scripts: installing Debian packages and fetching
# Debian's source packages of the libraries we build ourselves. Sourced, not run.

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

# apt-get, waiting for the package manager's locks (held by another apt, say
# unattended upgrades on a desktop) instead of failing at once: up to ten
# minutes for dpkg's lock, and for the package lists' lock, which apt-get
# update does not wait for by itself, retries over the same time.
apt_get() {
  local until=$((SECONDS + 600))
  while :; do
    if "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 "$@"; then return 0; fi
    [ "$1" = update ] && [ $SECONDS -lt $until ] || return 1
    echo "apt-get update failed (another package manager running?); trying again in 10 s" >&2
    sleep 10
  done
}

# Installs the named Debian packages that are not there yet.
need() {
  local missing=()
  for p in "$@"; do
    installed "$p" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  apt_get update -qq
  apt_get install -y -qq --no-install-recommends "${missing[@]}"
}

# apt-get source needs a deb-src line for bookworm main; add one of our own
# only when there is none at all.
ensure_deb_src() {
  if grep -rqsE '^[[:space:]]*(deb-src[[:space:]]|Types:.*deb-src)' \
      /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return 0
  fi
  echo "Adding Debian's bookworm source packages to apt (/etc/apt/sources.list.d/kestrove-src.sources)"
  "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/kestrove-src.sources >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  apt_get update -qq
}

# Fetches and unpacks one source package into the folder CACHE (apt checks it
# against the signed archive index) and prints the folder it unpacked into.
# The newest version comes first (a security update, where the mirror has its
# sources); when only the release's own is there, that is said loudly, since
# a binary we ship then lacks the update.
fetch_source() {
  local pkg=$1 cache=$2 dir
  mkdir -p "$cache"
  dir=$(find "$cache" -maxdepth 1 -mindepth 1 -type d -name "$pkg-*" 2>/dev/null | head -n 1)
  if [ -z "$dir" ]; then
    if ! (cd "$cache" && apt-get source -qq "$pkg" >/dev/null 2>&1); then
      local newest
      newest=$(apt-cache showsrc "$pkg" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -n 1)
      {
        echo "WARNING: the newest $pkg source ($newest) is not on this mirror."
        echo "WARNING: taking bookworm's own $pkg instead: it lacks that update's fixes."
      } >&2
      (cd "$cache" && apt-get source -qq "$pkg/bookworm" >/dev/null 2>&1)
    fi
    dir=$(find "$cache" -maxdepth 1 -mindepth 1 -type d -name "$pkg-*" | head -n 1)
  fi
  [ -n "$dir" ] || { echo "apt-get source $pkg unpacked nothing" >&2; exit 1; }
  echo "$dir"
}
