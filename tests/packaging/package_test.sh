#!/bin/sh
# Builds the Debian package, checks it with lintian (where installed), its control fields
# and file list, unpacks it into a temporary root and runs the unpacked program under Xvfb
# as an ordinary user (a temporary one when run as root): it makes a task, quits, starts
# again and finds the task, kept in the user's ~/.local/share/qingque (0700, its files
# 0600); the program folder stays untouched. As root on a machine without the package it
# then installs an earlier version laid out under /opt, upgrades it with this one (the
# users' data and login entries follow, nothing stays in /opt), runs it as two users and as
# root, removes it (nothing may remain), installs it again and finds the first user's task.
# Usage: package_test.sh <build dir> <driver plugin> <version>     (exit 77: skipped)
set -eu
build=$(cd "$1" && pwd)
driver=$2
version=$3

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*" >&2; exit 1; }
for tool in dpkg-deb dpkg-shlibdeps cpack xvfb-run python3; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (scripts/deps.sh installs it)"
done

work=$(mktemp -d)
user=""
users=""
# A user goes once the program's helpers (web engine, X server) have ended too.
running_as() {
  uid=$(id -u "$1") || return 1
  for d in /proc/[0-9]*; do [ "$(stat -c %u "$d" 2>/dev/null)" = "$uid" ] && return 0; done
  return 1
}
drop_user() {
  i=0
  while running_as "$1" && [ $i -lt 40 ]; do sleep 0.5; i=$((i + 1)); done
  userdel "$1" || echo "could not remove the test user $1" >&2
}
cleanup() {
  for u in $users; do drop_user "$u"; done
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"

# ---- build
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
arch=$(dpkg --print-architecture)
deb="$work/out/qingque_${version}_${arch}.deb"
[ -f "$deb" ] || { ls "$work/out"; fail "no $deb"; }

# ---- control fields
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = qingque ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
depends=$(field Depends)
for dep in xdg-utils libqt6widgets6 libqt6sql6 libqt6sql6-sqlite libqt6multimedia6 libqt6webenginewidgets6 \
           libqt6webenginecore6-bin libsodium gstreamer1.0-plugins-good gstreamer1.0-plugins-base \
           "fonts-noto-cjk | fonts-wqy-microhei"; do
  case "$depends" in *"$dep"*) ;; *) fail "Depends lacks $dep: $depends" ;; esac
done

# ---- lintian: no errors
if command -v lintian >/dev/null 2>&1; then
  lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log"; fail "lintian found errors"; }
  grep '^E:' "$work/lintian.log" && fail "lintian found errors"
else
  echo "lintian is not installed: the package's policy check is skipped (scripts/deps.sh installs it)"
fi

# ---- file list: the program folder with fresh assets, the launcher and the icon;
# none of the build folder's own data
dpkg-deb -c "$deb" >"$work/contents"
awk '{print $1, $2, $6}' "$work/contents" >"$work/list"
has() { grep -q " \./$1\$" "$work/list" || fail "package lacks /$1"; }
L=usr/lib/qingque
for f in $L/CorvinaDesktop $L/LData/CorvinaData.mdb $L/Config/down.sh \
         $L/Music/defult.wav $L/Music/Off.wav $L/Music/Time/23.mp3 \
         $L/icons/corvina.png $L/.installed-from-package usr/bin/qingque \
         usr/share/doc/qingque/copyright usr/share/doc/qingque/changelog.gz usr/share/man/man1/qingque.1.gz \
         usr/share/applications/qingque.desktop usr/share/icons/hicolor/256x256/apps/qingque.png; do
  has "$f"
done
grep -q '^-rwxr-xr-x root/root \./usr/lib/qingque/CorvinaDesktop$' "$work/list" || fail "program not 0755 root/root"
grep -q ' \./usr/bin/qingque -> \.\./lib/qingque/CorvinaDesktop$' "$work/contents" || fail "qingque is no link to the program"
grep -q ' \./opt/' "$work/list" && fail "the package still puts files in /opt"
for f in Config/MainConfig.ini Config/FontConfig.ini Config/Today.txt CorvinaDesktop.desktop; do
  grep -q " \./$L/$f\$" "$work/list" && fail "package carries the build folder's $f"
done
grep -q " ./$L/Skin/..*[^/]\$" "$work/list" || fail "no skins"
grep -q " ./$L/AD/Ads/..*[^/]\$" "$work/list" || fail "no fallback pages"
grep -q " ./$L/translations/qtbase_zh_CN.qm\$" "$work/list" || fail "no Chinese translations of Qt's own texts"

# ---- unpack
root="$work/root"
dpkg-deb -x "$deb" "$root"
prog="$root/usr/lib/qingque"
exe="$prog/CorvinaDesktop"
entry="$root/usr/share/applications/qingque.desktop"
for line in "Name=青雀日程助手" "Exec=/usr/bin/qingque" "TryExec=/usr/bin/qingque" \
            "Icon=qingque" "Categories=Office;Calendar;Utility;" "Type=Application"; do
  grep -qxF "$line" "$entry" || fail "launcher lacks $line"
done
if command -v desktop-file-validate >/dev/null 2>&1; then desktop-file-validate "$entry" || fail "launcher invalid"; fi
count() { python3 -c 'import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute(sys.argv[2]).fetchone()[0])' "$@"; }
[ "$(count "$prog/LData/CorvinaData.mdb" 'select count(*) from Task')" = 0 ] || fail "the packaged database holds tasks"
# Nothing here may power the machine off: the unpacked folder's shutdown script only leaves a mark.
printf '#!/bin/sh\necho ran >> "%s/shutdown.marker"\n' "$work" >"$prog/Config/down.sh"
fingerprint() { (cd "$1" && find . -printf '%p %s %m %T@\n' | sort && find . -type f -exec sha1sum {} + | sort); }

# ---- run as an ordinary user
mkdir -p "$work/plugins/generic"
cp "$driver" "$work/plugins/generic/"
if [ "$(id -u)" -eq 0 ]; then
  command -v useradd >/dev/null 2>&1 && command -v runuser >/dev/null 2>&1 || skip "no useradd/runuser to make an ordinary user"
  user="qqtest$$"
  useradd -M -d "$work/home-a" -s /bin/sh "$user" || skip "useradd failed"
  users="$user"
  as_user() { runuser -u "$user" -- "$@"; }
else
  # an ordinary user already: the unpacked folder is made read-only, as installed ones are
  chmod -R a-w "$prog"
  as_user() { "$@"; }
fi
before=$(fingerprint "$prog")

# run <home> <driver mode>: one start of the unpacked program, driven from inside
run() {
  home=$1
  if [ ! -d "$home" ]; then
    mkdir -p "$home/run"
    chmod 700 "$home/run"
    if [ -n "$user" ]; then chown -R "$user" "$home"; fi
  fi
  rm -f "$home/driver.txt"
  as_user env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/run" \
    LANG=C.UTF-8 TZ=UTC QT_PLUGIN_PATH="$work/plugins" QT_QPA_GENERIC_PLUGINS=corvinadriver \
    CORVINA_DRIVER="$2" CORVINA_DRIVER_OUT="$home/driver.txt" QTWEBENGINE_DISABLE_SANDBOX=1 \
    timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" "$exe" >"$work/run.log" 2>&1 ||
    { cat "$work/run.log" "$home/driver.txt" >&2; fail "the program ended badly (driver $2)"; }
  cat "$home/driver.txt"
}

home="$work/home-a"
out=$(run "$home" "create:打包测试任务")
echo "$out" | grep -qx created || fail "no task made: $out"
db="$home/.local/share/qingque/LData/CorvinaData.mdb"
[ -f "$db" ] || fail "no database in ~/.local/share/qingque"
[ "$(count "$db" "select count(*) from Task where taskname='打包测试任务'")" = 1 ] || fail "task not in $db"
# private: the folder 0700, every file in it 0600
private() {
  [ "$(stat -c %a "$1")" = 700 ] || fail "$1 is $(stat -c %a "$1"), not 0700"
  bad=$(find "$1" -type f ! -perm 600 -printf '%p %m\n')
  [ -z "$bad" ] || fail "files open to others: $bad"
}
private "$home/.local/share/qingque"
grep -q '^LastWatched=' "$home/.local/share/qingque/Config/MainConfig.ini" || fail "no watch mark in the user's settings"
out=$(run "$home" list)
echo "$out" | grep -q '^row: .*打包测试任务' || fail "the task is gone after a restart: $out"

# a second user on the machine has tasks of their own
if [ -n "$user" ]; then
  user="qqtestb$$"
  useradd -M -d "$work/home-b" -s /bin/sh "$user" || skip "useradd failed"
  users="$users $user"
fi
out=$(run "$work/home-b" list)
echo "$out" | grep -qx listed || fail "second user: $out"
echo "$out" | grep -q '打包测试任务' && fail "the second user sees the first user's task"

[ "$(fingerprint "$prog")" = "$before" ] || fail "the program folder was changed"
[ ! -e "$work/shutdown.marker" ] || fail "the shutdown script ran"
echo "package $(basename "$deb"): $(wc -l <"$work/list") entries; tasks kept per user; program folder untouched"

# ---- installed with dpkg: two users and root, removal, reinstallation
[ "$(id -u)" -eq 0 ] && [ -n "$user" ] || { echo "not root: the installation with dpkg is skipped"; exit 0; }
if dpkg-query -W -f='${Status}' qingque 2>/dev/null | grep -q 'installed'; then
  echo "qingque is installed on this machine already: the installation with dpkg is skipped"
  exit 0
fi
installed=""
cleanup_installed() {
  [ -n "$installed" ] && dpkg --purge qingque >/dev/null 2>&1
  cleanup
}
trap cleanup_installed EXIT
# An earlier version laid out under /opt (made from this one: the folder moved, the version
# lowered), with what a start as root once left there and a user's login entry naming it.
olddir="$work/old-layout"
dpkg-deb -R "$deb" "$olddir"
mkdir -p "$olddir/opt"
mv "$olddir/usr/lib/qingque" "$olddir/opt/qingque"
rm -f "$olddir/usr/bin/qingque" "$olddir/DEBIAN/md5sums" "$olddir/DEBIAN/postinst"
rmdir "$olddir/usr/lib" 2>/dev/null || true
sed -i 's/^Version: .*/Version: 3.24.0.0/' "$olddir/DEBIAN/control"
dpkg-deb -b --root-owner-group "$olddir" "$work/qingque_old.deb" >/dev/null || fail "could not make the /opt package"
if ! dpkg -i "$work/qingque_old.deb" >"$work/dpkg.log" 2>&1; then
  dpkg --purge qingque >/dev/null 2>&1 || true
  echo "the package cannot be installed here (dependencies?), the installation is skipped:"; cat "$work/dpkg.log"
  exit 0
fi
installed=1
user=${users%% *} # the first user again
prog=/opt/qingque
exe=/opt/qingque/CorvinaDesktop
out=$(run "$work/home-a" list)
echo "$out" | grep -q '^row: .*打包测试任务' || fail "the /opt version: the first user's task is gone: $out"
mkdir -p /opt/qingque/Config
printf '[System]\nLastWatched=2026-01-01 00:00:00\n' >/opt/qingque/Config/MainConfig.ini
autostart="$work/home-a/.config/autostart/青雀日程助手.desktop"
mkdir -p "$(dirname "$autostart")"
printf '[Desktop Entry]\nType=Application\nName=青雀日程助手\nExec=/opt/qingque/CorvinaDesktop\nTryExec=/opt/qingque/CorvinaDesktop\n' >"$autostart"
chown -R "$user" "$work/home-a/.config"
# "开机自动启动" on in the user's settings (stored as Autorun=0)
python3 - "$work/home-a/.local/share/qingque/Config/MainConfig.ini" <<'PY'
import re, sys
path = sys.argv[1]
text = open(path, 'rb').read()
text, n = re.subn(rb'(\[System\]\r?\n)', rb'\1Autorun=0\r\n', text, count=1)
open(path, 'wb').write(text if n else text + b'\r\n[System]\r\nAutorun=0\r\n')
PY

# The upgrade to this version.
dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "the upgrade from /opt"; }
[ ! -e /opt/qingque ] || fail "the upgrade left /opt/qingque: $(find /opt/qingque)"
prog=/usr/lib/qingque
exe=/usr/bin/qingque
before=$(fingerprint "$prog")
out=$(run "$work/home-a" list)
echo "$out" | grep -q '^row: .*打包测试任务' || fail "installed: the first user's task is gone: $out"
grep -q '/opt/qingque' "$autostart" && fail "the login entry still names /opt: $(cat "$autostart")"
grep -q '/usr/lib/qingque' "$autostart" || fail "the login entry names no program: $(cat "$autostart")"
user=${users##* }
out=$(run "$work/home-b" "create:第二位用户的任务")
echo "$out" | grep -qx created || fail "installed: second user made no task: $out"
user=""
as_user() { "$@"; } # root
out=$(run "$work/home-root" list)
echo "$out" | grep -qx listed || fail "installed, root: $out"
echo "$out" | grep -q '任务' && fail "root sees another user's task: $out"
private "$work/home-b/.local/share/qingque"
[ "$(fingerprint "$prog")" = "$before" ] || fail "a run wrote into the installed program folder"
[ ! -e "$work/shutdown.marker" ] || fail "the shutdown script ran"

dpkg -r qingque >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -r"; }
grep -q 'not empty so not removed' "$work/dpkg.log" && { cat "$work/dpkg.log"; fail "removal left folders behind"; }
for gone in /usr/lib/qingque /usr/bin/qingque /usr/share/applications/qingque.desktop /opt/qingque; do
  [ ! -e "$gone" ] && [ ! -L "$gone" ] || fail "$gone remains after removal"
done
dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "reinstallation"; }
user=${users%% *}
as_user() { runuser -u "$user" -- "$@"; }
out=$(run "$work/home-a" list)
echo "$out" | grep -q '^row: .*打包测试任务' || fail "after reinstallation the first user's task is gone: $out"
echo "installed with dpkg over the /opt layout: two users and root ran it, the program folder stayed untouched, removal left nothing, data kept"
