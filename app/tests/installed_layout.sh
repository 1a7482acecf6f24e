#!/usr/bin/env bash
# Installs the build into a temporary prefix and starts both programs from there.
# Usage: installed_layout.sh <build folder>
set -euo pipefail
build=$1
scratch=$(mktemp -d)
app_pid=
cleanup() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "installed_layout: $*" >&2; exit 1; }

prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" > "$scratch/install.log"

for file in bin/Quillbay libexec/quillbay/QuillbayMCP share/quillbay/Quillbay-Light.png \
    share/quillbay/Quillbay-Dark.png share/applications/quillbay.desktop \
    share/icons/hicolor/256x256/apps/quillbay.png; do
  [ -f "$prefix/$file" ] || fail "missing $file"
done
for name in claude codex cloudflare wisprflow vercel figma linear notion openai mcp; do
  [ -f "$prefix/share/quillbay/ProviderIcons/$name.png" ] || fail "missing the $name icon"
done
[ -x "$prefix/bin/Quillbay" ] && [ -x "$prefix/libexec/quillbay/QuillbayMCP" ] || fail "programs not executable"

# Quillbay finds its server and resources beside its own bin folder.
paths=$("$prefix/bin/Quillbay" --paths)
expected="QuillbayMCP: $prefix/libexec/quillbay/QuillbayMCP
resources: $prefix/share/quillbay"
[ "$paths" = "$expected" ] || fail "Quillbay --paths gave: $paths"

# The installed server answers initialize.
mkdir -p "$scratch/home"
reply=$(printf '%s\n' '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"test","version":"1"}}}' \
  | "$prefix/libexec/quillbay/QuillbayMCP" --home "$scratch/home")
case "$reply" in
  *'"id":1'*'"result"'*|*'"result"'*'"id":1'*) ;;
  *) fail "QuillbayMCP replied: $reply" ;;
esac

# The installed application starts and keeps running with its window (offscreen).
mkdir -p "$scratch/config" "$scratch/library"
QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$scratch/config QUILLBAY_HOME=$scratch/library \
  "$prefix/bin/Quillbay" > "$scratch/app.log" 2>&1 &
app_pid=$!
for _ in $(seq 1 20); do
  kill -0 "$app_pid" 2>/dev/null || { cat "$scratch/app.log" >&2; fail "Quillbay exited early"; }
  sleep 0.1
done
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=
echo "installed layout: ok"
