# The run ended through the window's close (request, then end) and the exit path,
# without the case answering.
import sys
out = open(sys.argv[1]).read()
err = open(sys.argv[2]).read()
want = ["shell-probe: window main: close requested", "shell-probe: window main: destroyed",
        "shell-probe: the exit listeners ran"]
at = [err.find(line) for line in want]
if out.strip() or -1 in at or at != sorted(at):
    print("expected a close then the exit path, in order; got:\n" + err, file=sys.stderr)
    sys.exit(1)
