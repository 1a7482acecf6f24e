# Shared by scripts/run and scripts/test: install what a fresh Debian machine lacks, then configure.
# Sourced, not run.

packages=(
  g++ cmake ninja-build pkg-config git
  nlohmann-json3-dev libicu-dev libyaml-dev libtomlplusplus-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsimdjson-dev libcmark-gfm-dev libcmark-gfm-extensions-dev
  qt6-base-dev qt6-svg-dev qt6-charts-dev libqt6opengl6-dev qt6-translations-l10n
  fonts-material-design-icons-iconfont fonts-dejavu-core
  xvfb xauth x11-utils imagemagick
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# Node.js may come from elsewhere with npm bundled: ask for the commands, not the packages.
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
fi

# The official MCP client for the interoperability test, pinned by its lock file.
if [ ! -d mcp-server/tests/sdk/node_modules/@modelcontextprotocol/sdk ]; then
  (cd mcp-server/tests/sdk && npm ci --no-audit --no-fund --loglevel=error)
fi

# QUILLBAY_SANITIZE=1: a second build, under AddressSanitizer and UndefinedBehaviorSanitizer.
configure=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${QUILLBAY_SANITIZE:-0}" = 1 ]; then
  build_dir=${QUILLBAY_BUILD_DIR:-build-asan}
  configure+=(-DQUILLBAY_SANITIZE=ON -DQUILLBAY_MCP_STATIC=OFF)
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp}
else
  build_dir=${QUILLBAY_BUILD_DIR:-build}
fi
# CI's builds treat warnings as errors, and configure again so that an existing build folder takes it.
if [ -n "${CI:-}" ]; then
  configure+=(-DQUILLBAY_WERROR=ON)
fi
if [ ! -f "$build_dir/build.ninja" ] || [ -n "${CI:-}" ]; then
  cmake -S . -B "$build_dir" -G Ninja "${configure[@]}"
fi
cmake --build "$build_dir"
