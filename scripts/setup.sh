#!/usr/bin/env bash
# Installs the Debian packages a build needs, once. Usage: scripts/setup.sh [core|native|web|render|all]...
#   core    the headless builds and tests        native  core, the window and `shot`, Xvfb
#   web     the WebAssembly builds and the browser test (Emscripten, Chromium, node)
#   render, all   every one of them
# ./test installs the native ones first and the web ones beside the native build: they are most of the
# download.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
want=()
for group in "${@:-core}"; do
  case "$group" in
    core) want+=("$here/packages-core.txt") ;;
    native) want+=("$here/packages-core.txt" "$here/packages-render.txt") ;;
    web) want+=("$here/packages-web.txt") ;;
    render | all) want+=("$here/packages-core.txt" "$here/packages-render.txt" "$here/packages-web.txt") ;;
    *) echo "setup: unknown group '$group' (core, native, web, render, all)" >&2; exit 2 ;;
  esac
done
missing=()
for list in "${want[@]}"; do
  [ -f "$list" ] || continue
  while read -r pkg; do
    [ -z "$pkg" ] && continue
    case "$pkg" in \#*) continue ;; esac
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done < "$list"
done
# Node.js and npm come with some images outside Debian's packages; install Debian's only where there is none.
if [[ " ${*:-core} " == *" render "* || " ${*:-core} " == *" all "* || " ${*:-core} " == *" web "* ]]; then
  command -v node >/dev/null 2>&1 || missing+=(nodejs)
  command -v npm >/dev/null 2>&1 || missing+=(npm)
fi
if [ ${#missing[@]} -eq 0 ]; then exit 0; fi
echo "setup: installing ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO=sudo; else
    echo "setup: these packages are missing and this is not root: ${missing[*]}" >&2; exit 1
  fi
else SUDO=""; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
