# The run ended through the exit path, with no window closed first and no answer.
import sys
out = open(sys.argv[1]).read()
err = open(sys.argv[2]).read()
if out.strip() or "shell-probe: the exit listeners ran" not in err or "close requested" in err:
    print("expected the exit path alone; got:\n" + err, file=sys.stderr)
    sys.exit(1)
