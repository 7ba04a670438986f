#!/usr/bin/env python3
"""Serves a folder of static files, the web build's site, over HTTP, as a
host should: each file with its type (.wasm as application/wasm, .mjs and
.js as JavaScript), and gzipped to a browser that takes it, so that on a
slow network the page's first menu waits for a third of the bytes. A file
is compressed once, the first time it is asked for, and kept in memory
while it stays the same.

usage: tools/serve.py [FOLDER] [--port PORT] [--bind ADDRESS]
  FOLDER: build/web/site; PORT: 8000 (0: any free port);
  ADDRESS: 127.0.0.1 (0.0.0.0 to serve other machines too)

It prints the address to open, then one line for each request.
"""
import argparse
import functools
import gzip
import http.server
import io
import os
import pathlib
import sys

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript",
    ".mjs": "text/javascript",
    ".css": "text/css",
    ".json": "application/json",
    ".map": "application/json",
    ".wasm": "application/wasm",
    ".webmanifest": "application/manifest+json",
    ".svg": "image/svg+xml",
    ".png": "image/png",
    ".cpp": "text/plain; charset=utf-8",
    ".h": "text/plain; charset=utf-8",
    ".txt": "text/plain; charset=utf-8",
}
# Already compressed: gzip would only cost time.
STORED = {".png"}


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"  # connections kept open: a round trip less for each file
    extensions_map = {"": "application/octet-stream", **TYPES}
    compressed = {}  # path: (size, mtime, gzipped bytes)

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path) and self.path.split("?")[0].endswith("/"):
            path = os.path.join(path, "index.html")
        taken = "gzip" in self.headers.get("Accept-Encoding", "")
        suffix = pathlib.Path(path).suffix
        if not taken or suffix in STORED or not os.path.isfile(path):
            return super().send_head()
        status = os.stat(path)
        kept = self.compressed.get(path)
        if kept is None or kept[:2] != (status.st_size, status.st_mtime):
            with open(path, "rb") as file:
                kept = (status.st_size, status.st_mtime, gzip.compress(file.read(), 9, mtime=0))
            self.compressed[path] = kept
        body = kept[2]
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Last-Modified", self.date_time_string(int(status.st_mtime)))
        self.end_headers()
        return io.BytesIO(body)


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    root = pathlib.Path(__file__).resolve().parents[1]
    parser.add_argument("folder", nargs="?", default=str(root / "build" / "web" / "site"))
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("--bind", default="127.0.0.1")
    args = parser.parse_args()
    if not (pathlib.Path(args.folder) / "index.html").is_file():
        sys.exit(f"{args.folder} has no index.html: build the site first (cmake --build --preset web)")
    handler = functools.partial(Handler, directory=args.folder)
    with http.server.ThreadingHTTPServer((args.bind, args.port), handler) as server:
        host, port = server.server_address[:2]
        print(f"Serving {args.folder} at http://{host}:{port}/ (Ctrl-C stops it)", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
