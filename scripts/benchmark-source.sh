#!/bin/sh
# Fetches Debian's source of Google Benchmark (the version of the installed libbenchmark-dev, with Debian's
# patches) into DIR, for the optimised builds to compile with their own flags: Debian builds the library
# without NDEBUG, and a benchmark linked with it says "Library was built as DEBUG" on every run.
# The source comes from the archives apt already uses for the system's packages, through a list of its own
# (the system's apt configuration is left as it is). usage: scripts/benchmark-source.sh DIR
set -eu
dest=${1:?usage: benchmark-source.sh DIR}
[ -f "$dest/CMakeLists.txt" ] && exit 0
command -v dpkg-source >/dev/null || { echo "benchmark-source: dpkg-source (dpkg-dev) is missing" >&2; exit 1; }
version=$(dpkg-query -W -f='${Version}' libbenchmark-dev 2>/dev/null || true)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lists/partial"
# A source line beside each binary archive apt reads the system's packages from.
apt-get indextargets --format '$(TARGET_OF) $(REPO_URI) $(RELEASE) $(COMPONENT)' 'Identifier: Packages' |
  awk '$1 == "deb" { print "deb-src " $2 " " $3 " " $4 }' | sort -u >"$work/sources.list"
[ -s "$work/sources.list" ] || { echo "benchmark-source: apt lists no archive (run apt-get update)" >&2; exit 1; }
apt() {
  apt-get -qq -o Dir::Etc::SourceList="$work/sources.list" -o Dir::Etc::SourceParts=/nonexistent \
    -o Dir::State::Lists="$work/lists" -o APT::Sandbox::User=root "$@"
}
apt update
(cd "$work" && apt source --download-only "benchmark${version:+=$version}" >/dev/null)
dsc=$(ls "$work"/benchmark_*.dsc)
mkdir -p "$(dirname "$dest")"
rm -rf "$dest.part"
dpkg-source --no-check -x "$dsc" "$dest.part" >/dev/null
mv "$dest.part" "$dest"
echo "benchmark-source: $(basename "$dsc" .dsc) in $dest"
