#!/usr/bin/env bash
# Installs what the suite needs to build, run and test on Debian 12.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
PKGS="cmake ninja-build g++ lld ccache pkg-config qtbase5-dev qttools5-dev qttools5-dev-tools
      libqt5sql5-sqlite libjsoncpp-dev libpng-dev zlib1g-dev libssl-dev p7zip-full unzip sqlite3 libsqlite3-dev netpbm fonts-wqy-microhei fonts-noto-cjk xvfb xauth xdotool
      libxml2-utils libxcb1-dev libxcb-xtest0-dev libqt5svg5-dev libqt5x11extras5-dev qttranslations5-l10n xdg-utils iputils-ping
      libzip-dev libfreexl-dev libsimdjson-dev libisal-dev python3-openpyxl python3-xlwt stress-ng linux-libc-dev
      jq curl time openbox scrot x11-utils"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
fi
