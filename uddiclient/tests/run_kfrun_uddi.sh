#!/usr/bin/env bash
# Runs one kfrun script against uddiclientext and the test registry, and compares its output.
#
#   run_kfrun_uddi.sh KFRUN EXTENSION REGISTRY_JAR FIXTURE SCRIPT EXPECTED [REQUESTS] [--alone]
#   (KF_SHOW_OUTPUT=1 also prints the script's output)
#
# The registry runs as a java process of its own on a free loopback port; @URL@ in the
# script becomes its inquiry URL and @DOWNURL@ one where nothing listens. REQUESTS names a
# file of extended regular expressions that must each match a recorded request. --alone
# runs a copy of the extension from a folder without jvmhost.
set -euo pipefail
kfrun=$1 extension=$2 jar=$3 fixture=$4 script=$5 expected=$6
requests=${7:-}
alone=${8:-}
[ "$requests" = "--alone" ] && { alone=--alone; requests=; }

work=$(mktemp -d "${TMPDIR:-/tmp}/kf-uddi-kfrun.XXXXXX")
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

java -cp "$jar" kf.uddi.testregistry.UddiTestRegistry "$fixture" "$work/port" "$work/requests.log" \
  </dev/null >"$work/registry.out" 2>&1 &
server=$!
for _ in $(seq 600); do  # up to a minute on a loaded machine
  [ -s "$work/port" ] && break
  kill -0 "$server" 2>/dev/null || { cat "$work/registry.out" >&2; exit 1; }
  sleep 0.1
done
[ -s "$work/port" ] || { echo "the test registry did not start" >&2; exit 1; }
port=$(cat "$work/port")

sed -e "s|@URL@|http://127.0.0.1:$port/inquiry|g" -e "s|@DOWNURL@|http://127.0.0.1:1/inquiry|g" \
  "$script" >"$work/$(basename "$script")"

if [ "$alone" = "--alone" ]; then
  mkdir "$work/alone"
  cp "$extension" "$work/alone/"
  extension="$work/alone/$(basename "$extension")"
fi

rc=0
"$kfrun" -x "$extension" "$work/$(basename "$script")" >"$work/out" 2>"$work/err" || rc=$?
if [ "$rc" -ne 0 ]; then
  echo "kfrun ended with $rc" >&2
  cat "$work/out" "$work/err" >&2
  exit 1
fi
# -Xcheck:jni also makes the JVM compare its signal handlers with its own record of them every
# so often. When kfrun exits without ending the JVM, that record can be torn down by the exit
# before the JVM's own threads stop, and the JVM then reports handlers "modified" while every
# one of them is still its own. Such a report is dropped; one naming any handler outside the
# JVM (a library of ours taking a signal over) is kept and fails the comparison.
awk '
  function flush() { if (block != "" && foreign) printf "%s", block; block = ""; foreign = 0 }
  /^Warning: SIG[A-Z0-9]+ handler modified!$/ { inblock = 1 }
  inblock {
    block = block $0 "\n"
    if ($0 ~ /^ *SIG[A-Z0-9]+: / && $0 !~ /^ *SIG[A-Z0-9]+: ([A-Za-z_]+ in libjvm\.so|SIG_DFL|SIG_IGN),/)
      foreign = 1
    if ($0 == "Consider using jsig library.") { inblock = 0; flush() }
    next
  }
  { print }
  END { flush() }
' "$work/out" >"$work/out.checked"
mv "$work/out.checked" "$work/out"
# With KF_SHOW_OUTPUT=1 (the example's runner) the script's output is shown as well.
if [ "${KF_SHOW_OUTPUT:-}" = 1 ]; then cat "$work/out"; fi
if ! diff -u "$expected" "$work/out"; then
  echo "output differs from $expected" >&2
  exit 1
fi
if [ "${KF_SHOW_OUTPUT:-}" = 1 ]; then echo "output matches $expected"; fi
if [ -n "$requests" ]; then
  while IFS= read -r pattern; do
    [ -z "$pattern" ] && continue
    if ! grep -Eq -- "$pattern" "$work/requests.log"; then
      echo "no recorded request matches: $pattern" >&2
      cat "$work/requests.log" >&2
      exit 1
    fi
  done <"$requests"
fi
