#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Serves the site on 127.0.0.1 only: static files of one directory, gzip when the
browser takes it, no listing, nothing outside the directory. Each answer has validators
(ETag, Last-Modified) and asks the browser to check them on every use (no-cache), so a
repeat visit gets "304 Not Modified" instead of the files, and a new version at once.

usage: serve.py SITE_DIR [PORT] [EXTRA_DIR]
EXTRA_DIR (tests): served under /extra/ as well.
PORT 0 picks a free port; the chosen one is printed as "port N"."""
import email.utils
import gzip
import hashlib
import http.server
import mimetypes
import os
import sys

SITE = os.path.realpath(sys.argv[1])
PORT = int(sys.argv[2]) if len(sys.argv) > 2 else 8080
EXTRA = os.path.realpath(sys.argv[3]) if len(sys.argv) > 3 else None
TYPES = {".html": "text/html; charset=utf-8", ".js": "text/javascript",
         ".wasm": "application/wasm", ".data": "application/octet-stream",
         ".txt": "text/plain; charset=utf-8", ".png": "image/png",
         ".webmanifest": "application/manifest+json"}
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
        st = os.stat(full)
        key = (full, st.st_mtime_ns, st.st_size)
        if key not in _cache:
            with open(full, "rb") as f:
                data = f.read()
            _cache[key] = {"data": data, "gzip": None,
                           "etag": '"%s"' % hashlib.sha256(data).hexdigest()[:32]}
        entry = _cache[key]
        ext = os.path.splitext(full)[1]
        ctype = TYPES.get(ext) or mimetypes.guess_type(full)[0] or "application/octet-stream"
        gz = "gzip" in self.headers.get("Accept-Encoding", "") and ext != ".png"
        etag = entry["etag"][:-1] + ('-gz"' if gz else '"')
        modified = email.utils.formatdate(st.st_mtime, usegmt=True)
        match = self.headers.get("If-None-Match")
        if match is not None:
            fresh = etag in [t.strip() for t in match.split(",")] or match.strip() == "*"
        else:
            since = self.headers.get("If-Modified-Since")
            try:
                fresh = since is not None and \
                    email.utils.parsedate_to_datetime(since).timestamp() >= int(st.st_mtime)
            except (TypeError, ValueError):
                fresh = False
        if fresh:
            self.send_response(304)
            self.send_header("ETag", etag)
            self.send_header("Cache-Control", "no-cache")
            self.end_headers()
            self.sent(0)
            return
        data = entry["data"]
        if gz:
            if entry["gzip"] is None:
                entry["gzip"] = gzip.compress(data, 9)
            data = entry["gzip"]
        self.send_response(200)
        self.send_header("Content-Type", ctype)
        self.send_header("Cache-Control", "no-cache")
        self.send_header("ETag", etag)
        self.send_header("Last-Modified", modified)
        self.send_header("Vary", "Accept-Encoding")
        if gz:
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if body:
            try:
                self.wfile.write(data)
            except ConnectionError:
                pass  # the browser went away (a page closed mid-load)
        self.sent(len(data) if body else 0)

    def sent(self, n):
        """MIRDA_SERVE_LOG: one line a request with the bytes of its body."""
        if os.environ.get("MIRDA_SERVE_LOG"):
            sys.stderr.write("serve: %s %s %d\n" % (self.path, self.status_sent, n))
            sys.stderr.flush()

    def send_response(self, code, message=None):
        self.status_sent = code
        super().send_response(code, message)

    def log_message(self, fmt, *args):
        pass  # sent() tells what was served


server = http.server.ThreadingHTTPServer(("127.0.0.1", PORT), Handler)
print("port %d" % server.server_address[1], flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
