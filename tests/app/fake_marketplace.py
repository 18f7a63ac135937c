#!/usr/bin/env python3
"""A fake marketplace seller API for the tests: plain HTTP on 127.0.0.1.

Usage: fake_marketplace.py SCENARIO.json LOG.jsonl

It binds 127.0.0.1 on a free port, prints the port on a line of its own and
serves the scenario until its "lifetime" (seconds, default 60) has passed; then
it stops by itself. Every request is appended to LOG as one JSON line:
{"method", "path", "headers": [{"name", "value"}, ...], "body"} (the body as text,
undecodable bytes replaced).

The scenario is a JSON object:
  {"lifetime": 60,
   "routes": [{"method": "POST", "path": "/content/v2/get/cards/list",
               "responses": [RESPONSE, ...]}, ...]}
A route answers its responses in order; after the last one it repeats the last
(or, with "cycle": true, starts again from the first).
A request no route matches gets 404 "no route". A RESPONSE holds:
  "status"   the status code (default 200)
  "headers"  an object of extra header lines ("Retry-After": "1")
  "json"     a JSON value sent as the body (application/json), or
  "body"     a text sent as the body (text/html when no "content_type"), or
  "jpeg"     true: a small JPEG picture (image/jpeg)
  "content_type" overrides the Content-Type
  "gzip"     true: the body goes gzip-compressed (Content-Encoding: gzip)
  "truncate" N: Content-Length tells the whole body, N bytes are sent, the
             connection is closed
  "delay"    seconds to wait before answering
  "drip"     seconds between the body's bytes: the body goes one byte at a time
             (a connection that never falls silent and never ends in time)
"""
import base64
import gzip
import http.server
import json
import socket
import socketserver
import sys
import threading
import time

JPEG = base64.b64decode(
    "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDABALDA4MChAODQ4SERATGCgaGBYWGDEjJR0oOjM9PDkzODdASFxOQERXRTc4UG1RV19i"
    "Z2hnPk1xeXBkeFxlZ2P/2wBDARESEhgVGC8aGi9jQjhCY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2Nj"
    "Y2NjY2NjY2P/wAARCAAQABADASIAAhEBAxEB/8QAHwAAAQUBAQEBAQEAAAAAAAAAAAECAwQFBgcICQoL/8QAtRAAAgEDAwIEAwUF"
    "BAQAAAF9AQIDAAQRBRIhMUEGE1FhByJxFDKBkaEII0KxwRVS0fAkM2JyggkKFhcYGRolJicoKSo0NTY3ODk6Q0RFRkdISUpTVFVW"
    "V1hZWmNkZWZnaGlqc3R1dnd4eXqDhIWGh4iJipKTlJWWl5iZmqKjpKWmp6ipqrKztLW2t7i5usLDxMXGx8jJytLT1NXW19jZ2uHi"
    "4+Tl5ufo6erx8vP09fb3+Pn6/8QAHwEAAwEBAQEBAQEBAQAAAAAAAAECAwQFBgcICQoL/8QAtREAAgECBAQDBAcFBAQAAQJ3AAEC"
    "AxEEBSExBhJBUQdhcRMiMoEIFEKRobHBCSMzUvAVYnLRChYkNOEl8RcYGRomJygpKjU2Nzg5OkNERUZHSElKU1RVVldYWVpjZGVm"
    "Z2hpanN0dXZ3eHl6goOEhYaHiImKkpOUlZaXmJmaoqOkpaanqKmqsrO0tba3uLm6wsPExcbHyMnK0tPU1dbX2Nna4uPk5ebn6Onq"
    "8vP09fb3+Pn6/9oADAMBAAIRAxEAPwDHooorhPqD/9k=")


class Scenario:
    def __init__(self, data, log_path):
        self.routes = data.get("routes", [])
        self.next = [0] * len(self.routes)
        self.lock = threading.Lock()
        self.log = open(log_path, "a", encoding="utf-8")

    def record(self, method, path, headers, body):
        line = json.dumps({"method": method, "path": path,
                           "headers": [{"name": k, "value": v} for k, v in headers.items()],
                           "body": body.decode("utf-8", "replace")}, ensure_ascii=False)
        with self.lock:
            self.log.write(line + "\n")
            self.log.flush()

    def answer(self, method, path):
        with self.lock:
            for i, r in enumerate(self.routes):
                if r.get("method", "GET") == method and r.get("path") == path:
                    responses = r.get("responses", [])
                    if not responses:
                        return {"status": 204}
                    if r.get("cycle"):
                        n = self.next[i] % len(responses)
                    else:
                        n = min(self.next[i], len(responses) - 1)
                    self.next[i] += 1
                    return responses[n]
        return {"status": 404, "body": "no route"}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def setup(self):
        super().setup()
        # Headers and body go in separate writes: without this the client's
        # delayed acknowledgement holds each answer back by tens of milliseconds.
        self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        path = self.path.split("?", 1)[0]
        scenario = self.server.scenario
        scenario.record(self.command, self.path, self.headers, body)
        r = scenario.answer(self.command, path)
        if r.get("delay"):
            time.sleep(float(r["delay"]))
        status = int(r.get("status", 200))
        if "json" in r:
            data = json.dumps(r["json"], ensure_ascii=False).encode("utf-8")
            ctype = "application/json; charset=utf-8"
        elif r.get("jpeg"):
            data = JPEG
            ctype = "image/jpeg"
        else:
            data = r.get("body", "").encode("utf-8")
            ctype = "text/html; charset=utf-8"
        ctype = r.get("content_type", ctype)
        if r.get("gzip"):
            data = gzip.compress(data)
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        if r.get("gzip"):
            self.send_header("Content-Encoding", "gzip")
        for k, v in r.get("headers", {}).items():
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(data)))
        cut = r.get("truncate")
        if cut is not None:
            self.send_header("Connection", "close")
        self.end_headers()
        if cut is not None:
            self.wfile.write(data[:int(cut)])
            self.wfile.flush()
            self.close_connection = True
            return
        if r.get("drip"):
            try:
                for i in range(len(data)):
                    self.wfile.write(data[i:i + 1])
                    self.wfile.flush()
                    time.sleep(float(r["drip"]))
            except OSError:
                self.close_connection = True
            return
        self.wfile.write(data)

    do_GET = do_POST = do_PUT = do_DELETE = handle_any


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    if len(sys.argv) != 3:
        sys.stderr.write("usage: fake_marketplace.py SCENARIO.json LOG.jsonl\n")
        return 2
    with open(sys.argv[1], encoding="utf-8") as f:
        data = json.load(f)
    server = Server(("127.0.0.1", 0), Handler)
    server.scenario = Scenario(data, sys.argv[2])
    print(server.server_address[1], flush=True)
    lifetime = float(data.get("lifetime", 60))
    timer = threading.Timer(lifetime, server.shutdown)
    timer.daemon = True
    timer.start()
    server.serve_forever(poll_interval=0.1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
