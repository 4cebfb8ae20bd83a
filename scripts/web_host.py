"""The browser build served as a web host serves it: the page, its scripts, stylesheet, manifest
and WebAssembly gzip-compressed for browsers that accept it (the data packages are LZ4-packed
already, and hosts seldom compress a .data file), every answer with its Content-Length.
`scripts/serve-web` serves with it; the web tests' server (tests/web/chromium.py) adds its faults
through `served_bytes`."""
import gzip
import http.server
import io
import os
import threading
import zlib

TYPES = {".wasm": "application/wasm", ".js": "text/javascript", ".css": "text/css",
         ".webmanifest": "application/manifest+json"}
COMPRESSED = ("text/html", "text/javascript", "text/css", "application/wasm", "application/manifest+json")


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}
    _packed = {}  # (path, crc, length) -> the gzip bytes: each file compressed once
    _packing = threading.Lock()

    def served_bytes(self, path, body):
        """The bytes the host sends for the file at path (all of them)."""
        return body

    def compressing(self):
        """Whether this host compresses at all."""
        return True

    def file_path(self):
        """The file the request names, or None where the server's own answer is wanted."""
        path = self.translate_path(self.path)
        if os.path.isdir(path) and self.path.split("?")[0].endswith("/"):
            path = os.path.join(path, "index.html")
        return path if os.path.isfile(path) else None

    def send_head(self):
        path = self.file_path()
        if path is None:
            return super().send_head()
        kind = self.guess_type(path)
        with open(path, "rb") as f:
            stamp = os.fstat(f.fileno()).st_mtime
            body = self.served_bytes(path, f.read())
        packed = self.compressing() and kind in COMPRESSED and "gzip" in self.headers.get("Accept-Encoding", "")
        if packed:
            key = (path, zlib.crc32(body), len(body))
            with self._packing:
                zipped = self._packed.get(key)
            if zipped is None:
                zipped = gzip.compress(body, 6)
                with self._packing:
                    self._packed[key] = zipped
            body = zipped
        self.send_response(200)
        self.send_header("Content-Type", kind)
        if packed:
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Last-Modified", self.date_time_string(stamp))
        self.end_headers()
        return io.BytesIO(body)
