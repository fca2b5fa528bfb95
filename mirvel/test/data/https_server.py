"""Loopback HTTPS server for the telemetry sender tests.

usage: https_server.py CERT KEY DIR

Listens on 127.0.0.1 at a free port and prints the port on its first output line. Each POST is
recorded in DIR as NNNN.body (the request body) and NNNN.meta (method, path and Content-Type,
one per line); the .meta file appears last. The reply depends on the text in DIR/mode, read at
each request: a status number, "redirect" (307 to /moved), or "hang" (no reply, the connection held
open until the client closes it). The server ends by itself after five minutes.
"""
import http.server
import os
import ssl
import sys
import threading

cert, key, folder = sys.argv[1:4]
count = 0
lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_POST(self):
        global count
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        with lock:
            count += 1
            name = os.path.join(folder, "%04d" % count)
        with open(name + ".body", "wb") as f:
            f.write(body)
        meta = "%s\n%s\n%s\n" % (self.command, self.path, self.headers.get("Content-Type", ""))
        with open(name + ".tmp", "w") as f:
            f.write(meta)
        os.rename(name + ".tmp", name + ".meta")
        with open(os.path.join(folder, "mode")) as f:
            mode = f.read().strip()
        if mode == "hang":
            try:
                self.rfile.read(1)  # returns when the client closes the connection
            except OSError:
                pass
            self.close_connection = True
            return
        if mode == "redirect":
            self.send_response(307)
            self.send_header("Location", "/moved")
        else:
            self.send_response(int(mode))
        self.send_header("Content-Length", "2")
        self.end_headers()
        self.wfile.write(b"ok")


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
threading.Timer(300, lambda: os._exit(0)).start()
print(server.server_address[1], flush=True)
server.serve_forever()
