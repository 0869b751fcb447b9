#!/usr/bin/env bash
# The clients of signin_slow_clients_port8042: silent and half-sent connections,
# foreign-Host requests by curl, then the browser's sign-in by curl within the
# listener's head time limit plus one second.
set -euo pipefail
exec python3 - <<'PY'
import socket, subprocess, sys, time

def connect(limit=30):
    end = time.time() + limit
    while time.time() < end:
        try:
            return socket.create_connection(("127.0.0.1", 8042), timeout=2)
        except OSError:
            time.sleep(0.05)
    sys.exit("the listener never accepted")

def closed(s, limit):
    s.settimeout(limit)
    try:
        return s.recv(1) == b""
    except ConnectionResetError:
        return True
    except socket.timeout:
        return False

def curl(*args):
    return subprocess.run(["curl", "-s", "--max-time", "4", *args], capture_output=True, text=True)

silent = connect()
half = connect()
half.sendall(b"GET /?code=x HTTP/1.1\r\nHost: local")
foreign = "Host: rebind.example:8042"
page = curl("-H", foreign, "-H", "Full-Url: http://rebind.example:8042/?code=evil", "http://127.0.0.1:8042/cb")
if "Authentication Successful" not in page.stdout:
    sys.exit("a foreign Full-Url was not answered with the page: exit %d" % page.returncode)
page = curl("-H", foreign, "http://127.0.0.1:8042/exit")
if "Authentication Successful" not in page.stdout:
    sys.exit("a foreign /exit was not answered with the page: exit %d" % page.returncode)

# The page's cancel ends the first listener: it closes every connection.
if not closed(silent, 20):
    sys.exit("cancel did not close the silent connection")

again = connect()  # the second listener, silent from here on
started = time.time()
page = curl("-D", "-", "http://localhost:8042/?code=c&state=s")
if "Content-Length: 472" not in page.stdout:
    sys.exit("the redirect got no page: exit %d" % page.returncode)
callback = curl("-H", "Full-Url: http://localhost:8042/?code=c&state=s", "http://localhost:8042/cb")
if callback.returncode != 52:
    sys.exit("the callback: curl exit %d, expected an empty reply (52)" % callback.returncode)
if time.time() - started > 4:
    sys.exit("the sign-in took %.1f s beside a silent connection" % (time.time() - started))
if not closed(again, 5):
    sys.exit("the end of the listener left the silent connection open")
PY
