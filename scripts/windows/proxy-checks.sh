#!/usr/bin/env bash
# menu-doctor.exe behind a proxy under Wine, with the user's proxy settings written into the
# registry as Internet Options writes them (the binary DefaultConnectionSettings, which WinHTTP
# reads, and the ProxyEnable, ProxyServer, ProxyOverride and AutoConfigURL values beside it):
#
#     scripts/windows/proxy-checks.sh MENU-DOCTOR.EXE   (deployed: its DLLs beside it)
#
# A real tinyproxy and the demo's update server listen on 127.0.0.1. Checked: a fixed proxy
# carries `download` and `proxy` names it; its exception list and the loopback rule send the
# same address straight; a configuration script (PAC) is run by WinHTTP and its answer taken;
# http_proxy, when set, comes first. Then a proxy's failures have their own texts under Wine
# too: one that wants credentials (407), and one that refuses the tunnel. (An untrusted
# certificate is not checked here: Wine's Schannel accepts a self-signed one that Windows
# refuses, so only the Linux suites and a real Windows can show its text.)
# Works on a copy of the tests' Wine prefix. Needs the cache that scripts/windows.sh fills.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
# shellcheck source=scripts/windows/common.sh
source scripts/windows/common.sh
[ $# -eq 1 ] || die "usage: proxy-checks.sh MENU-DOCTOR.EXE"
doctor=$(realpath "$1")
command -v tinyproxy >/dev/null || die "tinyproxy is missing (scripts/windows.sh installs it)"

work=$root/build/windows-proxy
rm -rf "$work"
mkdir -p "$work/www/ORVANWIN"
head -c 300000 /dev/urandom >"$work/www/ORVANWIN/orvan.zip"
printf 'function FindProxyForURL(url, host) {\n  if (shExpMatch(url, "*/direct/*")) return "DIRECT";\n  return "PROXY 127.0.0.1:%s; DIRECT";\n}\n' \
  PROXYPORT >"$work/www/proxy.pac.in"

menu_win_wine_env
menu_win_wine_prefix
cp -a "$WINEPREFIX" "$work/prefix"
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
# No proxy variables: the system's settings are what is checked.
unset http_proxy https_proxy HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY

pids=()
cleanup() {
  "$menu_win_wineserver" -k 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

python3 demo/server/server.py "$work/www" "$work/server.port" 0 2>"$work/server.log" &
pids+=($!)
proxy_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
printf 'Port %s\nListen 127.0.0.1\nTimeout 30\nAllow 127.0.0.1\nLogLevel Connect\nLogFile "%s"\n' \
  "$proxy_port" "$work/tinyproxy.log" >"$work/tinyproxy.conf"
tinyproxy -d -c "$work/tinyproxy.conf" 2>"$work/tinyproxy.err" &
pids+=($!)
# A second proxy that wants a name and password, and lets nobody tunnel (CONNECT) anywhere.
strict_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
printf 'Port %s\nListen 127.0.0.1\nTimeout 30\nAllow 127.0.0.1\nBasicAuth meno heslo\nConnectPort 1\nLogFile "%s"\n' \
  "$strict_port" "$work/strict.log" >"$work/strict.conf"
tinyproxy -d -c "$work/strict.conf" 2>"$work/strict.err" &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$work/server.port" ] && (exec 3<>"/dev/tcp/127.0.0.1/$proxy_port") 2>/dev/null &&
    (exec 3<>"/dev/tcp/127.0.0.1/$strict_port") 2>/dev/null && break
  sleep 0.1
done
[ -s "$work/server.port" ] || die "the update server did not start: $(cat "$work/server.log")"
server="127.0.0.1:$(cat "$work/server.port")"
sed "s/PROXYPORT/$proxy_port/" "$work/www/proxy.pac.in" >"$work/www/proxy.pac"

key='HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings'
# settings FLAGS PROXY BYPASS SCRIPT: flags as Windows keeps them (1 direct, 2 proxy, 4 script,
# 8 detection).
settings() {
  local blob
  blob=$(python3 - "$@" <<'PY'
import struct, sys
flags, *texts = sys.argv[1:]
out = struct.pack("<III", 0x46, 2, int(flags))
for text in texts:
    out += struct.pack("<I", len(text)) + text.encode("ascii")
print((out + bytes(32)).hex())
PY
)
  "$menu_win_wine" reg add "$key\\Connections" /v DefaultConnectionSettings /t REG_BINARY /d "$blob" /f >/dev/null 2>&1 &&
    "$menu_win_wine" reg add "$key" /v ProxyEnable /t REG_DWORD /d $(( $1 & 2 ? 1 : 0 )) /f >/dev/null 2>&1 &&
    "$menu_win_wine" reg add "$key" /v ProxyServer /t REG_SZ /d "$2" /f >/dev/null 2>&1 &&
    "$menu_win_wine" reg add "$key" /v ProxyOverride /t REG_SZ /d "$3" /f >/dev/null 2>&1 &&
    "$menu_win_wine" reg add "$key" /v AutoConfigURL /t REG_SZ /d "$4" /f >/dev/null 2>&1 ||
    die "cannot write the proxy settings into the Wine prefix"
}

requests() { grep -c 'Request (file descriptor' "$work/tinyproxy.log" 2>/dev/null || true; }

# check NAME PATH EXPECTED-PROXY-LINE THROUGH-PROXY(yes|no)
check() {
  local name=$1 path=$2 expected=$3 through=$4 before out
  before=$(requests)
  out=$(timeout 120 "$menu_win_wine" "$doctor" proxy "http://$server$path" 2>&1) ||
    die "$name: menu-doctor.exe proxy failed: $out"
  grep -qxF "$expected" <<<"${out//$'\r'/}" || die "$name: expected '$expected', got: $out"
  rm -f "$work/got.zip"
  out=$(timeout 120 "$menu_win_wine" "$doctor" download "http://$server$path" "$(winpath "$work/got.zip")" 2>&1) ||
    die "$name: menu-doctor.exe download failed: $out"
  cmp -s "$work/got.zip" "$work/www/ORVANWIN/orvan.zip" || die "$name: the file differs"
  if [ "$through" = yes ]; then
    if ! grep -qF "GET http://$server$path HTTP/1.0" "$work/tinyproxy.log" || [ "$(requests)" -le "$before" ]; then
      die "$name: the download did not go through the proxy"
    fi
  else
    [ "$(requests)" -eq "$before" ] || die "$name: the download went through the proxy"
  fi
  say "$name: passed"
}

proxy_line="proxy: http://127.0.0.1:$proxy_port"
settings 3 "127.0.0.1:$proxy_port" '*.firma.sk;<-loopback>' ''
check "fixed proxy" /ORVANWIN/orvan.zip "$proxy_line" yes
settings 3 "http=127.0.0.1:$proxy_port;https=127.0.0.1:$proxy_port" '127.0.0.*;<-loopback>' ''
check "fixed proxy, the address among its exceptions" /ORVANWIN/orvan.zip "proxy: none (direct)" no
settings 3 "127.0.0.1:$proxy_port" '*.firma.sk' ''
check "fixed proxy, the computer's own address" /ORVANWIN/orvan.zip "proxy: none (direct)" no
mkdir -p "$work/www/direct" && cp "$work/www/ORVANWIN/orvan.zip" "$work/www/direct/"
settings 5 '' '' "http://$server/proxy.pac"
check "configuration script" /ORVANWIN/orvan.zip "$proxy_line" yes
check "configuration script, direct" /direct/orvan.zip "proxy: none (direct)" no
settings 1 '' '' ''
check "no proxy" /ORVANWIN/orvan.zip "proxy: none (direct)" no
# The variables set for the user come before the settings (a Basic proxy's credentials).
http_proxy="http://127.0.0.1:$proxy_port" check "the variable before the settings" \
  /ORVANWIN/orvan.zip "$proxy_line" yes

# refused NAME URL EXPECTED-TEXT: the download fails with the text of its own kind.
refused() {
  local name=$1 url=$2 expected=$3 out
  rm -f "$work/got.zip"
  if out=$(timeout 120 "$menu_win_wine" "$doctor" download "$url" "$(winpath "$work/got.zip")" 2>&1); then
    die "$name: the download passed: $out"
  fi
  grep -qxF "$expected" <<<"${out//$'\r'/}" || die "$name: expected '$expected', got: $out"
  [ ! -e "$work/got.zip" ] || die "$name: a file was left"
  say "$name: passed"
}
settings 3 "127.0.0.1:$strict_port" '<-loopback>' ''
refused "a proxy that wants credentials" "http://$server/ORVANWIN/orvan.zip" \
  "Proxy server žiada prihlásenie (407)!"
https_proxy="http://meno:heslo@127.0.0.1:$strict_port" refused "a proxy that refuses the tunnel" \
  "https://$server/ORVANWIN/orvan.zip" "Proxy server odmietol spojenie so serverom!"
say "proxy checks passed"
