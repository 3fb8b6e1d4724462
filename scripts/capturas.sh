#!/usr/bin/env bash
# Takes again the pictures of docs/screenshots/ that this script knows how to take, from the
# program as it is now: a virtual display (Xvfb at 1280 x 1024) with openbox, a program folder
# of its own for each demo, the keys and clicks an operator would use (xdotool), and each window
# cropped with its frame (ImageMagick's import).
#
#   scripts/capturas.sh [picture ...]     default: every picture below
#
# Pictures: small-acceso small-acceso-campos small-acceso-clave-incorrecta small-propuesta
# large-ver-detalles. The large demo takes a few minutes to build the first time; it is kept in
# $CAPTURAS_DIR (default /tmp/tf-capturas) for the next run. DISPLAY_NUM picks the display (:97).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

bash scripts/deps.sh
need=()
for p in openbox xdotool imagemagick x11-utils; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if ((${#need[@]})); then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
BUILD_TARGETS="transferencias transferencias-demo" bash scripts/build.sh
BUILD=${BUILD_DIR:-build}

WORK=${CAPTURAS_DIR:-/tmp/tf-capturas}
OUT=$ROOT/docs/screenshots
DEMO='@Server=local; @DbName=QUARNEL_DEMO; @Usuario=operador; @UsuarioLogeado=operador; @Password=demo;'
export DISPLAY=${DISPLAY_NUM:-:97}
export QT_QPA_PLATFORM=xcb
mkdir -p "$WORK"

pids=()
stop_all() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
}
trap stop_all EXIT
Xvfb "$DISPLAY" -screen 0 1280x1024x24 >/dev/null 2>&1 &
pids+=($!)
sleep 1
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

# A program folder with a fresh copy of the demo of the given size (built once, kept as built).
demo_home() {
  local size=$1 base=$WORK/$1
  if [ ! -d "$base/datos" ]; then
    "$BUILD/transferencias-demo" --home "$base" --size "$size" >/dev/null
  fi
  rm -rf "$WORK/run"
  cp -a "$base" "$WORK/run"
  echo "$WORK/run"
}

# Starts the program in a program folder with the given arguments; PROGRAM holds its pid.
start() {
  local home=$1
  shift
  QUARNEL_HOME=$home "$BUILD/transferencias" "$@" >"$WORK/program.log" 2>&1 &
  PROGRAM=$!
}
finish() {
  kill "$PROGRAM" 2>/dev/null || true
  wait "$PROGRAM" 2>/dev/null || true
}

# Waits for a visible window whose title is exactly the given one, and prints its id.
window() {
  local id pattern
  pattern=$(printf '%s' "$1" | sed 's/[][().*^$+?{}|\\]/\\&/g')
  for _ in $(seq 1 300); do
    id=$(xdotool search --onlyvisible --name "^$pattern\$" 2>/dev/null | head -n 1 || true)
    if [ -n "$id" ]; then
      echo "$id"
      return
    fi
    sleep 0.2
  done
  echo "no window \"$1\"" >&2
  return 1
}

# Saves the window with the given title, frame included, as docs/screenshots/<name>.png.
shot() {
  local id x y w h left right top bottom
  id=$(window "$1")
  sleep 0.7  # let it paint
  eval "$(xwininfo -id "$id" | awk -F: '
    /Absolute upper-left X/ {print "x=" $2+0} /Absolute upper-left Y/ {print "y=" $2+0}
    /Width/ {print "w=" $2+0} /Height/ {print "h=" $2+0}')"
  read -r left right top bottom < <(xprop -id "$id" _NET_FRAME_EXTENTS |
    sed -E 's/.*= *//; s/,//g')
  import -window root -crop "$((w + left + right))x$((h + top + bottom))+$((x - left))+$((y - top))" \
    +repage "$OUT/$2.png"
  echo "docs/screenshots/$2.png"
}

# Waits until the program has answered the last event (a no-op round trip through the X server
# is not enough: the program may be busy) by waiting for its CPU to go quiet.
wait_idle() {
  local last=-1 now
  for _ in $(seq 1 600); do
    now=$(awk '{print $14 + $15}' "/proc/$PROGRAM/stat")
    if [ "$now" = "$last" ]; then return; fi
    last=$now
    sleep 0.5
  done
}
key() { xdotool key --delay 120 "$@"; sleep 0.4; }
type_text() { xdotool type --delay 60 "$1"; sleep 0.3; }
# Clicks a point of a window, in pixels from its top-left corner (inside the frame).
click() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
  sleep 0.5
}

small_acceso() {
  start "$(demo_home small)"
  shot "Control de Acceso" small-acceso
  finish
}

# The login typed by keyboard: the user and the password, each with Enter; the database box
# then has the focus with its hint selected, ready to be typed over.
small_acceso_campos() {
  start "$(demo_home small)"
  window "Control de Acceso" >/dev/null
  sleep 0.5
  type_text operador
  key Return
  type_text demo
  key Return
  shot "Control de Acceso" small-acceso-campos
  finish
}

small_acceso_clave_incorrecta() {
  start "$(demo_home small)" "${DEMO/Password=demo/Password=otra}"
  shot "Atencion!" small-acceso-clave-incorrecta
  finish
}

# "Por Articulo": article 1001, Enter on its first origin position (A011) and on its first lot,
# 3 and Enter in the quantity box.
small_propuesta() {
  local main
  start "$(demo_home small)" "$DEMO"
  main=$(window "Transferencia entre Posiciones")
  sleep 1
  click "$main" 149 184 # the article box
  type_text 1001
  key Return
  key Return
  key Return
  type_text 3
  key Return
  shot "Seleccion de Posiciones Deposito: (1) Depósito Central" small-propuesta
  finish
}

# "Por Posicion": a whole-position transfer of street AA into AY10016 on the large demo, then
# "Ver Detalles" of the stored document, its first row clicked and the scroll bar dragged to its end.
large_ver_detalles() {
  local main
  start "$(demo_home large)" "$DEMO"
  main=$(window "Transferencia entre Posiciones")
  sleep 1
  click "$main" 137 138 # the "Por Posicion" tab
  click "$main" 370 197 # the origin box
  type_text AA
  key Return
  wait_idle
  click "$main" 370 221 # the destination box
  type_text AY10016
  key Return
  click "$main" 378 246 # "Aceptar"
  wait_idle
  click "$main" 228 139 # the "Ver Detalles" tab
  wait_idle
  click "$main" 60 220 # the first row of the detail
  # The vertical scroll bar's thumb dragged to the bottom.
  xdotool mousemove --window "$main" 592 222 mousedown 1 mousemove --window "$main" 592 300 \
    mousemove --window "$main" 592 500 mouseup 1
  sleep 1
  shot "Transferencia entre Posiciones" large-ver-detalles
  finish
}

pictures=("$@")
if ((${#pictures[@]} == 0)); then
  pictures=(small-acceso small-acceso-campos small-acceso-clave-incorrecta small-propuesta
    large-ver-detalles)
fi
for p in "${pictures[@]}"; do
  "${p//-/_}"
done
