#!/bin/bash
# Installs what the build needs, on Debian 12, in one of two sets:
#   play  the web app and the native `clinko` program that serves it
#   test  all of play, plus the tests, benchmarks, fuzzing and formatting
# As root it runs apt-get itself; otherwise it prints the one command to run.
set -e
play=(g++ cmake make nlohmann-json3-dev rapidjson-dev libmicrohttpd-dev libqrencode-dev
      emscripten node-acorn esbuild brotli zopfli)
test=(libgtest-dev libbenchmark-dev chromium clang libclang-rt-14-dev clang-format-14 nginx-light caddy)
case "${1:-test}" in
  play) want=("${play[@]}") ;;
  test) want=("${play[@]}" "${test[@]}") ;;
  *) echo "usage: $0 [play|test]" >&2; exit 2 ;;
esac
need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
for p in "${want[@]}"; do
  have "$p" || need+=("$p")
done
# Node.js may come from elsewhere than Debian; only its commands matter.
# Emscripten runs on node; npm fetches the browser tests' packages.
command -v node > /dev/null || need+=(nodejs)
[ "${1:-test}" = play ] || command -v npm > /dev/null || need+=(npm)
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ]; then
    echo "Installing: ${need[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}"
  else
    echo "Missing packages. Run:"
    echo "  sudo apt-get install -y ${need[*]}"
    exit 1
  fi
fi
