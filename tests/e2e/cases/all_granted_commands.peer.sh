#!/usr/bin/env bash
# Beside the case: a loopback port where nothing listens, for the updater's endpoint,
# and a listener that takes the stop signal of "plugin:oauth|cancel" and closes as the
# sign-in listener does (its listening socket first), never on port 8042. It ends
# after that one stop signal, or after 100 s.
exec python3 - "$1" <<'PY'
import os, socket, sys
work = sys.argv[1]
closed = socket.socket()
closed.bind(("127.0.0.1", 0))
refusing_port = closed.getsockname()[1]
closed.close()
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(1)
stop_port = listener.getsockname()[1]
args = ["--update-endpoint", "https://127.0.0.1:%d/latest.json" % refusing_port,
        "--case-arg", "refusingPort=%d" % refusing_port, "--case-arg", "stopPort=%d" % stop_port]
with open(os.path.join(work, "probe.args.part"), "w") as f:
    f.write("\n".join(args) + "\n")
os.rename(os.path.join(work, "probe.args.part"), os.path.join(work, "probe.args"))
listener.settimeout(100)
try:
    conn, _ = listener.accept()
except socket.timeout:
    sys.exit(0)  # the case's own row says that cancel never came
conn.settimeout(10)
signal = conn.recv(4)
listener.close()
conn.close()
if signal != bytes([0x20, 0x40, 0x14, 0x43]):
    print("not the stop signal: %r" % signal)
    sys.exit(1)
PY
