#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need (as root);
# dpkg-dev makes and checks the Debian package (dpkg-shlibdeps), lintian checks it against policy;
# xdg-utils lets the packaging test install it (a dependency of the package); libicu-dev and
# python3-lunardate are the calendar tests' second sources; Qt's private headers and the Wayland
# protocol files build the hand-over of a second start's activation token, weston tests it;
# radicale is the calendar server the sync tests talk to, qtkeychain-qt6-dev keeps the sync
# password in the desktop's secret store; pulseaudio and pulseaudio-utils give the reminder
# sound test a sound server to record.
set -euo pipefail
PKGS=(g++ cmake ninja-build pkg-config ccache
      qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-multimedia-dev qt6-webengine-dev
      libsodium-dev libical-dev libical3 gstreamer1.0-plugins-good gstreamer1.0-plugins-base
      libgtest-dev libgmock-dev libbenchmark-dev libgl-dev
      fonts-wqy-microhei qt6-translations-l10n xvfb xauth python3 python3-icalendar python3-dateutil dbus-daemon
      libxcb-xtest0-dev dpkg-dev lintian xdg-utils libicu-dev python3-lunardate
      qt6-base-private-dev libwayland-dev wayland-protocols libwayland-bin qt6-wayland weston
      radicale qtkeychain-qt6-dev pulseaudio pulseaudio-utils)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
