# One mismatch line for the flooding window's document, however many calls it sent.
import sys

err = open(sys.argv[2], encoding="utf-8", errors="replace").read().splitlines()
mismatch = [l for l in err if "key did not match" in l]
if len(mismatch) != 1:
    sys.exit("expected 1 mismatch line, got %d" % len(mismatch))
