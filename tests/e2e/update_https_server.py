# A local HTTPS update host for the updater's end-to-end cases:
#   update_https_server.py WORK [--endpoints N] [--untrusted] [--close] [--archive BYTES]
# Makes a CA and a server certificate for 127.0.0.1 with openssl, serves on a port the
# system chooses (127.0.0.1 only), and writes WORK/probe.args, the shell-probe flags
# that point the updater at it: N endpoints https://127.0.0.1:PORT/{{target}}/<i>, the
# public key, and the CA (not with --untrusted). The page picks a scenario with the
# check's `target` word. It stops on a request under /done/, after the first failed
# handshake with --untrusted, or after 90 s; it exits 1 when a request broke a rule.
# With --close every answer ends its connection, so each request makes a new one.
# With --archive it makes a key pair and a signed release archive (a tar.gz of one
# bundle folder, BYTES of random data in its largest file) with the real minisign,
# and offers it under the targets "release" (with Content-Length), "chunked" (without)
# and "missing" (the archive answers 404); the public key in probe.args is that key's.
import http.server, json, os, socket, ssl, subprocess, sys, threading

work = sys.argv[1]
endpoints = int(sys.argv[sys.argv.index("--endpoints") + 1]) if "--endpoints" in sys.argv else 2
untrusted = "--untrusted" in sys.argv
close = "--close" in sys.argv
archive_bytes = int(sys.argv[sys.argv.index("--archive") + 1]) if "--archive" in sys.argv else None
tls = os.path.join(work, "tls")
os.makedirs(tls, exist_ok=True)


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, capture_output=True)


ca_key, ca_cert = os.path.join(tls, "ca.key"), os.path.join(tls, "ca.pem")
key, csr, cert = os.path.join(tls, "server.key"), os.path.join(tls, "server.csr"), os.path.join(tls, "server.pem")
ext = os.path.join(tls, "server.ext")
openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca_key, "-out", ca_cert, "-days", "2",
        "-subj", "/CN=updater test CA")
openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr, "-subj", "/CN=127.0.0.1")
with open(ext, "w") as f:
    f.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n")
openssl("x509", "-req", "-in", csr, "-CA", ca_cert, "-CAkey", ca_key, "-CAcreateserial", "-out", cert, "-days", "2",
        "-extfile", ext)


def release(version, key, **extra):
    return dict(version=version, platforms={key: {"url": "https://127.0.0.1/" + key + ".tar.gz", "signature": "c2ln"}},
                **extra)


# path -> (status, JSON body or None); "hang" never answers; "echo" puts the request's
# headers into the notes; "forbidden" must never be asked.
ROUTES = {
    "/s204/1": (204, None),
    "/s204/2": ("forbidden", None),
    "/s404/1": (404, None),
    "/s404/2": (200, release("v9.0.0", "s404", notes="from the second", pub_date="2024-05-01T12:00:00.250+02:00")),
    "/same/1": (200, release("3.57.3", "same")),
    "/older/1": (200, release("3.50.0", "older")),
    "/linux/1": (200, release("3.0.0", "darwin-x86_64")),
    "/headers/1": ("echo", None),
    "/hang/1": ("hang", None),
    "/hang/2": ("hang", None),
}
pubkey = "dGVzdCBrZXk="
archive = None
if archive_bytes is not None:
    import base64, io, tarfile
    keys = os.path.join(work, "keys")
    os.makedirs(keys, exist_ok=True)
    subprocess.run(["minisign", "-G", "-W", "-p", os.path.join(keys, "key.pub"), "-s", os.path.join(keys, "key.sec")],
                   check=True, capture_output=True)

    def tar_entry(tar, name, data, mode=0o644):
        info = tarfile.TarInfo(name)
        info.size, info.mode = len(data), mode
        tar.addfile(info, io.BytesIO(data))

    packed = io.BytesIO()
    with tarfile.open(fileobj=packed, mode="w:gz") as tar:
        folder = tarfile.TarInfo("velm-app.app")
        folder.type, folder.mode = tarfile.DIRTYPE, 0o755
        tar.addfile(folder)
        tar_entry(tar, "velm-app.app/NEW-RELEASE", b"9.0.0\n")
        tar_entry(tar, "velm-app.app/bin/velm-app", b"#!/bin/sh\necho 9.0.0\n", 0o755)
        tar_entry(tar, "velm-app.app/data/payload", os.urandom(archive_bytes))
    archive = packed.getvalue()
    archive_path = os.path.join(work, "release.tar.gz")
    with open(archive_path, "wb") as f:
        f.write(archive)
    subprocess.run(["minisign", "-S", "-s", os.path.join(keys, "key.sec"), "-m", archive_path], check=True,
                   capture_output=True)
    signature = base64.b64encode(open(archive_path + ".minisig", "rb").read()).decode()
    pubkey = base64.b64encode(open(os.path.join(keys, "key.pub"), "rb").read()).decode()
    notes = json.dumps({"size": len(archive)})
    for target, file in (("release", "release.tar.gz"), ("chunked", "chunked.tar.gz"), ("missing", "missing.tar.gz")):
        ROUTES["/%s/1" % target] = (200, dict(version="9.0.0", notes=notes, platforms={
            target: {"url": "https://127.0.0.1:{port}/files/" + file, "signature": signature}}))

broken = []
stopping = threading.Event()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def answer(self, status, body):
        data = b"" if body is None else json.dumps(body).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        if close:
            self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        path = self.path.split("?", 1)[0]
        if path.startswith("/done/"):
            self.answer(204, None)
            threading.Thread(target=self.server.shutdown).start()
            return
        if archive is not None and path in ("/files/release.tar.gz", "/files/chunked.tar.gz"):
            return self.send_archive(chunked=path == "/files/chunked.tar.gz")
        status, body = ROUTES.get(path, (404, None))
        if status == "forbidden":
            broken.append("asked " + path)
            status = 500
        if status == "hang":
            stopping.wait(90)
            return
        if status == "echo":
            seen = {name.lower(): value for name, value in self.headers.items()}
            status, body = 200, release("9.1.0", "headers", notes=json.dumps(seen, sort_keys=True))
        if isinstance(body, dict) and "platforms" in body:
            body = json.loads(json.dumps(body).replace("{port}", str(port)))
        self.answer(status, body)

    def send_archive(self, chunked):
        self.send_response(200)
        self.send_header("Content-Type", "application/gzip")
        if chunked:
            self.send_header("Transfer-Encoding", "chunked")
        else:
            self.send_header("Content-Length", str(len(archive)))
        self.end_headers()
        for start in range(0, len(archive), 65536):
            piece = archive[start:start + 65536]
            self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece) if chunked else piece)
        if chunked:
            self.wfile.write(b"0\r\n\r\n")

    def log_message(self, *args):
        pass


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def get_request(self):
        sock, address = super().get_request()
        # Headers and body leave in separate writes: without this, Nagle's rule and the
        # client's delayed acknowledgement hold each answer back for tens of milliseconds.
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        try:
            sock.do_handshake()
        except (ssl.SSLError, OSError):
            sock.close()
            if untrusted:
                threading.Thread(target=self.shutdown).start()
            raise
        return sock, address


server = Server(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
port = server.server_address[1]

args = []
for i in range(1, endpoints + 1):
    args += ["--update-endpoint", "https://127.0.0.1:%d/{{target}}/%d?from={{current_version}}" % (port, i)]
args += ["--update-pubkey", pubkey]
if not untrusted:
    args += ["--update-ca", ca_cert]
with open(os.path.join(work, "probe.args.new"), "w") as f:
    f.write("\n".join(args) + "\n")
os.replace(os.path.join(work, "probe.args.new"), os.path.join(work, "probe.args"))

timer = threading.Timer(90, server.shutdown)
timer.daemon = True
timer.start()
server.serve_forever()
stopping.set()
if broken:
    print("\n".join(broken))
    sys.exit(1)
