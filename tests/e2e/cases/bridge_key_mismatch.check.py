# The three forged calls of one document leave one line on the error stream, and no
# line holds a key: the forged ones are checked here, the real one never leaves the
# shell.
import sys

err = open(sys.argv[2], encoding="utf-8", errors="replace").read().splitlines()
line = "ipc: dropped a call because its invoke key did not match"
mismatch = [l for l in err if "key did not match" in l]
if len(mismatch) != 1 or any(l != line for l in mismatch):
    sys.exit("expected 1 line %r, got %r" % (line, mismatch))
for forged in ("AAAAAAAAAAAAAAAAAAAA", "BBBBBBBBBBBBBBBBBBBB"):
    if any(forged in l for l in err):
        sys.exit("a forged key reached the error stream")
