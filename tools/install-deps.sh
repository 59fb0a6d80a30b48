#!/bin/bash
# Installs what the build and the tests need, on Debian 12. As root it runs
# apt-get itself; otherwise it prints the one command to run.
set -e
need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
for p in g++ cmake make libgtest-dev libbenchmark-dev nlohmann-json3-dev libmicrohttpd-dev libqrencode-dev \
         emscripten node-acorn esbuild chromium brotli nginx-light clang libclang-rt-14-dev clang-format-14; do
  have "$p" || need+=("$p")
done
# Node.js may come from elsewhere than Debian; only its commands matter.
command -v node > /dev/null || need+=(nodejs)
command -v npm > /dev/null || need+=(npm)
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
