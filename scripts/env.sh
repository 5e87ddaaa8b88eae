# Sourced by scripts/test and scripts/run: what Qt WebEngine and the embedded
# Firebird engine need to run here.
: "${MARLUNE_ROOT:?}"
if [ "$(id -u)" = 0 ]; then
  # Chromium's sandbox refuses to run as root.
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu --disable-background-networking --disable-component-update}"
