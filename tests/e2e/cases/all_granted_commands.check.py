# The verdict of the all-granted case from its stdout: every granted key has a row and
# every row is granted; every row ran and answered its form; the restart (whose own
# answer the ending run may not print) started a run that called exit, and that run
# ended the process (else the run would have failed). Prints the rows, one a line.
import json, sys
out = open(sys.argv[1]).read().splitlines()


def lines(tag):
    return [json.loads(line[len(tag) + 1:]) for line in out if line.startswith(tag + " ")]


problems = []
tables = lines("all-granted-table")
rows = lines("all-granted-row")
if len(tables) != 1:
    problems.append("the case did not compare its rows with the grants")
else:
    table = tables[0]
    for key in table["withoutRow"]:
        problems.append(key + ": granted, but the case has no row for it")
    for key in table["notGranted"]:
        problems.append(key + ": a row, but the table does not grant it")
for row in rows:
    state = "ok  " if row["ok"] else "FAIL"
    print("%s %s %s -> %s%s" % (state, row["key"], json.dumps(row["args"]), json.dumps(row["got"]),
                                "" if row["ok"] else "  (" + row["wrong"] + ")"))
    if not row["ok"]:
        problems.append(row["key"] + ": " + row["wrong"] + ": " + json.dumps(row["got"]))
called = {row["key"] for row in rows + lines("all-granted-calling")}
if len(tables) == 1:
    for key in tables[0]["keys"]:
        if key not in called and key != "plugin:process|exit":
            problems.append(key + ": its row did not run")
if not lines("all-granted-restarted"):
    problems.append("plugin:process|restart: started no run that called plugin:process|exit")
failing = sorted({p.split(": ", 1)[0] for p in problems if p.startswith("plugin:")})
if problems:
    print("\n%d problem(s):" % len(problems), file=sys.stderr)
    for p in problems:
        print("  " + p, file=sys.stderr)
    print("failing keys (%d): %s" % (len(failing), " ".join(failing)), file=sys.stderr)
    sys.exit(1)
