# A small HTTPS server on 127.0.0.1 for the HTTP client tests.
# Usage: tls_server.py CERT KEY MODE PLAIN_PORT
#   MODE "plain-cert": serves with CERT; "client-cert": also requires a client
#   certificate signed by CERT. Prints the port, then serves until standard
#   input closes (or 60 seconds pass).
import http.server
import os
import ssl
import sys
import threading

cert, key, mode, plain_port = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        if self.path.startswith("/to-plain"):
            self.send_response(302)
            self.send_header("Location", "http://127.0.0.1:%s/landed" % plain_port)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if self.path.startswith("/to-secure"):
            self.send_response(302)
            self.send_header("Location", "/secure-landed")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        body = ("secure " + self.path).encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(cert, key)
if mode == "client-cert":
    ctx.verify_mode = ssl.CERT_REQUIRED
    ctx.load_verify_locations(cert)
server.socket = ctx.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
threading.Thread(target=server.serve_forever, daemon=True).start()
threading.Timer(60, lambda: os._exit(0)).start()
sys.stdin.read()
os._exit(0)
