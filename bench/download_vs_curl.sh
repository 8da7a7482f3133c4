#!/usr/bin/env bash
# The native downloader against curl and aria2c on the same local nginx, every peer and limit in one run (see
# bench/DownloadBench.cpp for what each figure is): (a) one large file against `curl -o`, `curl -o && sync -d`,
# aria2c with --file-allocation=falloc at our connection count and at 8, the disk's durable-write limit and the
# loopback limit; (b) 5,000 ranges of 4-64 KiB from 20 chunk files against curl --parallel with a request per range
# (unsynced, then with `sync -d` of each file, then with one syncfs), curl with all ranges of a file in one request,
# and curl with a request per range one after the other. Each is a process of its own, paired alternating rounds
# (every peer once a round), ratios per round with median, min-max and 90th percentile beside each goal, CPU time
# per GiB and our peak resident memory;
# every output is checked. Not part of scripts/test: it takes minutes and wants a quiet disk.
#
# Run after scripts/build (this script builds nothing; BUILD_DIR picks the build folder, default build/):
#   bench/download_vs_curl.sh [--size-mib N]      # large file size, default 1024
# Any other DownloadBench option may follow (--ranges, --chunks, --rounds (15, or VOREX_BENCH_PAIRS), --threads (4),
# --via both|binding|manager, --only all|large|ranges, --out DIR to write the downloads somewhere else than the
# temporary folder).
# Needs nginx-light and curl, and aria2 for its peer (skipped with the reason printed when it is missing;
# scripts/setup installs all three). nginx runs from /usr/sbin/nginx in the
# foreground with its own config (printed), pid file, logs and temp paths in a temporary folder, on a free port
# of 127.0.0.1, and is stopped (SIGTERM, waited for) when the script ends; the temporary folder goes with it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
bench="$build/bin/DownloadBench"
nginx=/usr/sbin/nginx
[ -x "$bench" ] || { echo "download_vs_curl: $bench is missing: run scripts/build first" >&2; exit 1; }
[ -x "$nginx" ] || { echo "download_vs_curl: $nginx is missing: run scripts/setup (nginx-light)" >&2; exit 1; }
for tool in curl dd sync; do
  command -v "$tool" >/dev/null || { echo "download_vs_curl: $tool is missing: run scripts/setup" >&2; exit 1; }
done
# aria2c is one peer among several: without it the others still run, and the figure says why it is missing.
aria2=(--aria2 1)
aria2_version="aria2c missing"
if command -v aria2c >/dev/null; then
  aria2_version=$(aria2c --version | head -1)
else
  echo "download_vs_curl: aria2c is not installed (Debian package aria2, scripts/setup installs it): its peer is skipped"
  aria2=(--aria2 0)
fi

tmp=$(mktemp -d "${TMPDIR:-/tmp}/vorex-download-bench-XXXXXX")
nginx_pid=""
cleanup() {
  if [ -n "$nginx_pid" ]; then
    kill -TERM "$nginx_pid" 2>/dev/null || true
    wait "$nginx_pid" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
mkdir -p "$tmp/www" "$tmp/out"

write_config() { # $1: port
  {
    # As root the workers would otherwise drop to an account that cannot enter the private temp folder.
    [ "$(id -u)" -eq 0 ] && echo "user root;"
    cat <<EOF
daemon off;
worker_processes auto;
pid $tmp/nginx.pid;
error_log $tmp/error.log warn;
events { worker_connections 1024; }
http {
    access_log off;
    client_body_temp_path $tmp/body;
    proxy_temp_path $tmp/proxy;
    fastcgi_temp_path $tmp/fastcgi;
    uwsgi_temp_path $tmp/uwsgi;
    scgi_temp_path $tmp/scgi;
    sendfile on;
    # Off: with it on, 5,000 sequential keep-alive range requests of a few KiB took 8 s instead of 1 s.
    tcp_nopush off;
    tcp_nodelay on;
    max_ranges 1024;
    large_client_header_buffers 4 64k;
    keepalive_requests 100000;
    server {
        listen 127.0.0.1:$1;
        root $tmp/www;
    }
}
EOF
  } >"$tmp/nginx.conf"
}

# A random port; a lost race for it (nginx exits with "Address already in use") takes another.
port=""
for attempt in 1 2 3 4 5 6 7 8 9 10; do
  candidate=$((20000 + RANDOM % 40000))
  write_config "$candidate"
  : >"$tmp/error.log"
  "$nginx" -p "$tmp/" -c "$tmp/nginx.conf" -e "$tmp/error.log" </dev/null >>"$tmp/nginx.out" 2>&1 &
  nginx_pid=$!
  deadline=$((SECONDS + 10))
  while [ $SECONDS -lt $deadline ]; do
    if curl -s -o /dev/null "http://127.0.0.1:$candidate/"; then port=$candidate; break; fi
    kill -0 "$nginx_pid" 2>/dev/null || break
    sleep 0.02
  done
  [ -n "$port" ] && break
  kill -TERM "$nginx_pid" 2>/dev/null || true
  wait "$nginx_pid" 2>/dev/null || true
  nginx_pid=""
  grep -q "in use" "$tmp/error.log" "$tmp/nginx.out" 2>/dev/null && continue
  echo "download_vs_curl: nginx did not start:" >&2
  cat "$tmp/nginx.out" "$tmp/error.log" >&2
  exit 1
done
[ -n "$port" ] || { echo "download_vs_curl: no free port found for nginx" >&2; exit 1; }

echo "nginx $("$nginx" -v 2>&1 | sed 's/.*\///') on 127.0.0.1:$port, $(curl --version | head -1 | cut -d' ' -f1-2)," \
  "$aria2_version, $(nproc) cores; the out folder on $(df -P "$tmp/out" | awk 'NR==2 {print $1}')" \
  "($(findmnt -n -o FSTYPE,OPTIONS --target "$tmp/out" 2>/dev/null || echo "file system unknown"))"
echo "nginx configuration:"
sed 's/^/  /' "$tmp/nginx.conf"
"$bench" --base-url "http://127.0.0.1:$port" --www "$tmp/www" --out "$tmp/out" "${aria2[@]}" "$@"
