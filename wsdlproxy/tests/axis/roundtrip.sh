#!/usr/bin/env bash
# Proxies generated from what Axis serves, called through kfrun. Runs under run_axis_kfrun.sh,
# which starts Axis and saves each service's WSDL in KF_AXIS_WSDL_DIR.
#
#   roundtrip.sh DATA WSDLPROXY... -- KFRUN... (kfrun's arguments up to the sources)
#
# For each service: its WSDL equals DATA/axis/SERVICE.wsdl (the address aside); wsdlproxy's
# messages equal SERVICE.messages (the operations it leaves out); the script SERVICE.kfs,
# run with the generated files, prints SERVICE.out. The commands may begin with an emulator.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
data=$1
shift
generate=()
while [ "$1" != -- ]; do generate+=("$1"); shift; done
shift
run=("$@")

work=$(mktemp -d "${TMPDIR:-/tmp}/kf-wsdlproxy-roundtrip.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
for service in InteropEncoded InteropDocument; do
  mkdir "$work/$service"
  cd "$work/$service"
  cp "$KF_AXIS_WSDL_DIR/$service.wsdl" .
  sed -E 's|location="http://[^/"]*/|location="http://localhost:8080/|' "$service.wsdl" >served.wsdl
  if ! diff -u "$data/axis/$service.wsdl" served.wsdl; then
    echo "$service: Axis serves another WSDL than $data/axis/$service.wsdl" >&2
    failed=1
  fi
  rc=0
  "${generate[@]}" -o . "$service.wsdl" 2>messages || rc=$?
  tr -d '\r' <messages >messages.lf
  if [ "$rc" -ne 0 ] || ! diff -u "$here/$service.messages" messages.lf; then
    echo "$service: wsdlproxy ended with $rc or told other messages" >&2
    failed=1
    continue
  fi
  sources=()
  while IFS= read -r file; do sources+=(-s "${file%$'\r'}"); done <wsdlproxies.txt
  rc=0
  "${run[@]}" "${sources[@]}" "$here/$service.kfs" 7>&- >out 2>err || rc=$?
  tr -d '\r' <out >out.lf
  if [ "${KF_AXIS_UPDATE:-0}" = 1 ]; then
    cp out.lf "$here/$service.out"
  elif [ "$rc" -ne 0 ] || ! diff -u "$here/$service.out" out.lf; then
    echo "$service: kfrun ended with $rc or printed other output" >&2
    cat err >&2
    failed=1
  fi
done
exit $failed
