# With no watcher the library waits for one; the shell says so once, as text.
import sys
err = open(sys.argv[2]).read()
notice = 'tray icon "lonely": no StatusNotifier host on the session bus; the icon shows once one starts'
if notice not in err:
    print("expected the notice that no host is there; got:\n" + err, file=sys.stderr)
    sys.exit(1)
