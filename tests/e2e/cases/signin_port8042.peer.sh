#!/usr/bin/env bash
# Plays the system browser of a sign-in against the shell's loopback listener.
set -euo pipefail
work=$1
page="$work/success_page.html"
for _ in $(seq 1 600); do
  # The provider's redirect: the listener answers with its success page.
  if curl -s --max-time 5 -o "$page" -D "$work/headers" "http://localhost:8042/?code=c&state=s"; then
    break
  fi
  sleep 0.05
done
[ -s "$page" ] || { echo "the listener never answered"; exit 1; }
grep -qi "^Content-Length: 472" "$work/headers" || { echo "unexpected headers:"; cat "$work/headers"; exit 1; }
# The page's script fetches the callback address on the same host name.
callback=$(grep -o 'fetch("[^"]*"' "$page" | sed 's/^fetch("//; s/"$//')
[ "$callback" = "http://localhost:8042/cb" ] || { echo "callback address: $callback"; exit 1; }
# The browser sends its full address, fragment included; the listener closes
# the connection without a reply, so curl reports an empty reply.
code=0
curl -s --max-time 5 -H "Full-Url: http://localhost:8042/?code=c&state=s#frag" "$callback" >/dev/null || code=$?
[ "$code" -eq 52 ] || { echo "callback: curl exit $code, expected an empty reply (52)"; exit 1; }
# The listener has ended: the port is free again.
for _ in $(seq 1 100); do
  if ! curl -s --max-time 2 -o /dev/null "http://127.0.0.1:8042/"; then
    exit 0
  fi
  sleep 0.05
done
echo "the listener still answers after the capture"
exit 1
