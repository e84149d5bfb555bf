#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Serves the site on 127.0.0.1 only: static files of one directory, gzip when the
browser takes it, no listing, nothing outside the directory.

usage: serve.py SITE_DIR [PORT] [EXTRA_DIR]
EXTRA_DIR (tests): served under /extra/ as well.
PORT 0 picks a free port; the chosen one is printed as "port N"."""
import gzip
import http.server
import mimetypes
import os
import sys

SITE = os.path.realpath(sys.argv[1])
PORT = int(sys.argv[2]) if len(sys.argv) > 2 else 8080
EXTRA = os.path.realpath(sys.argv[3]) if len(sys.argv) > 3 else None
TYPES = {".html": "text/html; charset=utf-8", ".js": "text/javascript",
         ".wasm": "application/wasm", ".data": "application/octet-stream",
         ".txt": "text/plain; charset=utf-8", ".png": "image/png"}
_cache = {}


def resolve(url_path):
    path = url_path.split("?", 1)[0].split("#", 1)[0]
    base = SITE
    if EXTRA and path.startswith("/extra/"):
        base, path = EXTRA, path[len("/extra"):]
    if path.endswith("/"):
        path += "index.html"
    full = os.path.realpath(os.path.join(base, path.lstrip("/")))
    if not full.startswith(base + os.sep) or not os.path.isfile(full):
        return None
    return full


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_file(True)

    def do_HEAD(self):
        self.send_file(False)

    def send_file(self, body):
        full = resolve(self.path)
        if full is None:
            self.send_error(404)
            return
        with open(full, "rb") as f:
            data = f.read()
        ext = os.path.splitext(full)[1]
        ctype = TYPES.get(ext) or mimetypes.guess_type(full)[0] or "application/octet-stream"
        self.send_response(200)
        self.send_header("Content-Type", ctype)
        self.send_header("Cache-Control", "no-cache")
        if "gzip" in self.headers.get("Accept-Encoding", "") and ext != ".png":
            key = (full, os.path.getmtime(full))
            if key not in _cache:
                _cache[key] = gzip.compress(data, 9)
            data = _cache[key]
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if body:
            try:
                self.wfile.write(data)
            except ConnectionError:
                pass  # the browser went away (a page closed mid-load)

    def log_message(self, fmt, *args):
        if os.environ.get("MIRDA_SERVE_LOG"):
            sys.stderr.write("serve: " + fmt % args + "\n")


server = http.server.ThreadingHTTPServer(("127.0.0.1", PORT), Handler)
print("port %d" % server.server_address[1], flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
