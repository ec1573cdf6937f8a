#!/usr/bin/env bash
# Measures how long the calculator takes from process start until its main
# window is mapped, and its resident memory 1 s after start, side by side
# with a bare Qt window (one QLineEdit, built here with the same compiler
# and Qt) and with the main window's form alone (forms/fMain.ui through uic,
# its two custom controls as plain Qt ones, no program code): what Qt itself
# costs for the window's controls, which no work of the program's can take
# away. In every round the bare window, the form alone, the calculator with
# the update check at start switched off and the calculator with it switched
# on start one after the other, so that the machine's load weighs on all
# four alike.
# With the check on, the maker's web host accepts connections and never
# answers; the check runs in the background, so it should cost the start
# nothing visible.
# Usage: scripts/startup-speed.sh [binary] [rounds]
# Reports each run, then the medians and their ratios to the bare window.
# The moment of mapping is the one at which the X server reports the map to
# a small client built here (xcb), and the processor time is the kernel's
# count in nanoseconds, so neither is rounded to a polling interval or to
# clock ticks.
# Works on a copy of the binary in a throw-away folder, so that no settings,
# history or language choice of the build folder is touched. Needs Xvfb,
# xdotool, python3, ip, unshare (user, mount and network namespaces: the
# maker's host name is pointed at a silent listener on this machine's own
# loopback, which nothing outside sees), g++, cc and pkg-config with
# Qt6Widgets and xcb, and Qt's uic.
set -euo pipefail

if [ -z "${TANDOREL_STARTUP_NS:-}" ]; then
  for tool in Xvfb xdotool python3 ip unshare g++ cc pkg-config; do
    command -v "$tool" >/dev/null || { echo "startup-speed: $tool is missing" >&2; exit 1; }
  done
  bin=$(realpath "${1:-build/tandorel}")
  exec unshare --map-root-user --mount --net env TANDOREL_STARTUP_NS=1 "$0" "$bin" "${2:-17}"
fi

bin=$1
runs=$2
forms=$(realpath "$(dirname "$0")/../forms")
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
# One program folder per setting of the update check. Each keeps the
# settings that the program writes at exit (it is ended as a session end
# ends it), so that after the first round every start is a usual one, with
# the language file chosen and the user id made.
for check in 0 1; do
  mkdir "$work/app$check"
  cp "$bin" "$work/app$check/tandorel"
  # The program's own modules and data beside it, as installed.
  for extra in lang "$(basename "$bin")"-*.so libtandorel_*.so; do
    for f in "$(dirname "$bin")"/$extra; do
      [ -e "$f" ] && cp -r "$f" "$work/app$check/"
    done
  done
  printf '[Settings]\r\nCheckUpdatesAtStart=%s\r\n' "$check" >"$work/app$check/settings.ini"
done

cat >"$work/bare.cpp" <<'EOF'
#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare Qt window"));
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLineEdit(&window));
    window.show();
    return app.exec();
}
EOF
# shellcheck disable=SC2046
g++ -std=c++17 -O2 -fPIC -o "$work/bare" "$work/bare.cpp" $(pkg-config --cflags --libs Qt6Widgets)

# The main window's form alone. The key button and the up-down control are
# the program's own classes; here they are stand-ins of the same shape (a
# push button sized by its minimum, a widget holding two arrow buttons).
mkdir -p "$work/form/shell"
"$(pkg-config --variable=libexecdir Qt6Core)/uic" "$forms/fMain.ui" -o "$work/form/ui_fMain.h"
cat >"$work/form/shell/fMain.h" <<'EOF'
#pragma once
#include <QPushButton>
class TKeyButton : public QPushButton
{
public:
    using QPushButton::QPushButton;
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSizeHint() const override { return minimumSize(); }
};
EOF
cat >"$work/form/shell/uUpDown.h" <<'EOF'
#pragma once
#include <QToolButton>
#include <QWidget>
class TUpDown : public QWidget
{
public:
    explicit TUpDown(QWidget *parent = nullptr) : QWidget(parent)
    {
        for (Qt::ArrowType arrow : {Qt::UpArrow, Qt::DownArrow})
            (new QToolButton(this))->setArrowType(arrow);
    }
};
EOF
cat >"$work/form/main.cpp" <<'EOF'
#include "ui_fMain.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    Ui_TMainFrm ui;
    ui.setupUi(&window);
    window.setWindowTitle(QStringLiteral("Main window form alone"));
    window.show();
    return app.exec();
}
EOF
# shellcheck disable=SC2046
g++ -std=c++17 -O2 -fPIC -I"$work/form" -o "$work/form/form" "$work/form/main.cpp" $(pkg-config --cflags --libs Qt6Widgets)

# Prints "ready" once it listens, then the wall-clock time in nanoseconds at
# which a top-level window with the given title is mapped.
cat >"$work/mapwait.c" <<'EOF'
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <xcb/xcb.h>

int main(int argc, char **argv)
{
    xcb_connection_t *c = xcb_connect(NULL, NULL);
    if (argc != 2 || xcb_connection_has_error(c))
        return 2;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &mask));
    printf("ready\n");
    fflush(stdout);
    xcb_generic_event_t *e;
    while ((e = xcb_wait_for_event(c))) {
        struct timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const xcb_window_t w = ((xcb_map_notify_event_t *)e)->window;
            xcb_get_property_reply_t *p = xcb_get_property_reply(
                c, xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), NULL);
            const size_t n = strlen(argv[1]);
            const int match = p && xcb_get_property_value_length(p) == (int)n
                              && memcmp(xcb_get_property_value(p), argv[1], n) == 0;
            free(p);
            if (match) {
                printf("%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
                return 0;
            }
        }
        free(e);
    }
    return 1;
}
EOF
# shellcheck disable=SC2046
cc -O2 -o "$work/mapwait" "$work/mapwait.c" $(pkg-config --cflags --libs xcb)

# The maker's host (the program's update page) on a loopback that accepts
# every connection and never sends a byte.
ip link set lo up
printf '127.0.0.1 localhost\n127.0.0.1 www.tandorel.org\n' >"$work/hosts"
mount --bind "$work/hosts" /etc/hosts
python3 -c '
import socket, sys
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", 80)); s.listen(64)
held = []
while True:
    held.append(s.accept()[0])
    with open(sys.argv[1], "a") as log: log.write("accepted\n")
' "$work/accepted" &
pids+=($!)
until python3 -c 'import socket; socket.create_connection(("www.tandorel.org", 80), 1)' 2>/dev/null; do sleep 0.1; done
sleep 0.2
: >"$work/accepted"

display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display QT_QPA_PLATFORM=xcb
until xdotool getmouselocation >/dev/null 2>&1; do sleep 0.1; done

median() { sort -n | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : int((a[NR / 2] + a[NR / 2 + 1]) / 2)}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

# One start of a program: prints "ms cpu_ms rss_kB".
measure() {
  local title=$1
  shift
  local start end pid waiter cpu rss
  : >"$work/mapped"
  "$work/mapwait" "$title" >"$work/mapped" &
  waiter=$!
  until [ -s "$work/mapped" ]; do sleep 0.005; done
  start=$(date +%s%N)
  "$@" >/dev/null 2>"$work/errors" &
  pid=$!
  while kill -0 "$waiter" 2>/dev/null; do
    kill -0 "$pid" 2>/dev/null || {
      kill "$waiter" 2>/dev/null
      echo "startup-speed: $1 ended before its window showed:" >&2
      cat "$work/errors" >&2
      exit 1
    }
    sleep 0.005
  done
  end=$(tail -n 1 "$work/mapped")
  # Processor time used until about then (nanoseconds on a processor).
  cpu=$(awk '{print int($1 / 1000000)}' /proc/$pid/schedstat)
  local left=$((1000000000 - ($(date +%s%N) - start)))
  [ "$left" -gt 0 ] && sleep "$(awk -v n="$left" 'BEGIN {printf "%.3f", n / 1e9}')"
  rss=$(awk '/VmRSS/ {print $2}' /proc/$pid/status)
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo "$(((end - start) / 1000000)) $cpu $rss"
}

names=("bare Qt window" "Tandorel, update check off" "Tandorel, update check on" "main window form alone")
declare -A times cpus rsss
for i in $(seq "$runs"); do
  # Each round starts with another of the four, so that whatever the start
  # before leaves behind (in the X server, in the caches) weighs on each alike.
  for k in 0 1 2 3; do
    v=$(((i + k) % 4))
    case $v in
      0) read -r ms cpu rss < <(measure 'Bare Qt window' "$work/bare") ;;
      3) read -r ms cpu rss < <(measure 'Main window form alone' "$work/form/form") ;;
      *) read -r ms cpu rss < <(measure 'Tandorel 1.10' "$work/app$((v - 1))/tandorel") ;;
    esac
    times[$v]+="$ms "
    cpus[$v]+="$cpu "
    rsss[$v]+="$rss "
    echo "run $i, ${names[$v]}: mapped after $ms ms (processor $cpu ms), VmRSS 1 s after start $((rss / 1024)).$(((rss % 1024) * 10 / 1024)) MB"
  done
done

echo
for v in 0 1 2 3; do
  t[$v]=$(printf '%s\n' ${times[$v]} | median)
  c[$v]=$(printf '%s\n' ${cpus[$v]} | median)
  r[$v]=$(printf '%s\n' ${rsss[$v]} | median)
done
for v in 0 3 1 2; do
  line="${names[$v]}: median over $runs runs: mapped after ${t[$v]} ms, processor ${c[$v]} ms, VmRSS $(awk -v k="${r[$v]}" 'BEGIN {printf "%.1f", k / 1024}') MB"
  [ "$v" != 0 ] && line+=" (time $(ratio "${t[$v]}" "${t[0]}")x, memory $(ratio "${r[$v]}" "${r[0]}")x the bare window"
  [ "$v" = 1 ] || [ "$v" = 2 ] && line+="; time $(ratio "${t[$v]}" "${t[3]}")x, memory $(ratio "${r[$v]}" "${r[3]}")x the form alone"
  [ "$v" != 0 ] && line+=")"
  echo "$line"
done
echo "requests to the silent host held unanswered: $(wc -l <"$work/accepted")"
