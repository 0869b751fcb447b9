# A plain HTTP server on 127.0.0.1 for end-to-end cases: loopback_http_server.py PORT DIR.
# Serves DIR; GET /done stops it; it stops by itself after 90 s in any case.
import functools, http.server, sys, threading

port, folder = int(sys.argv[1]), sys.argv[2]


class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        if self.path == "/done":
            self.send_response(204)
            self.end_headers()
            threading.Thread(target=self.server.shutdown).start()
            return
        super().do_GET()

    # Pages of the shell's own origin read these files too.
    def end_headers(self):
        self.send_header("Access-Control-Allow-Origin", "*")
        super().end_headers()

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=folder))
stop = threading.Timer(90, server.shutdown)
stop.daemon = True
stop.start()
server.serve_forever()
sys.exit(0)
