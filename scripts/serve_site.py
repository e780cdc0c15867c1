#!/usr/bin/python3
"""Serves the page's site folder as a static host should: a file's brotli or gzip copy (name.br,
name.gz, written by the build) with Content-Encoding when the browser accepts it, a year's cache
lifetime for the files named after their build (tapsphere-<id>.js/.wasm/.data), and "no-cache"
(ask again each time, a 304 when unchanged) for the rest: index.html, sw.js, the manifest.

usage: serve_site.py FOLDER PORT [ADDRESS]   (address default 0.0.0.0)
"""
import functools
import http.server
import os
import re
import sys

BUILD_NAMED = re.compile(r"^/tapsphere-[0-9a-f]{12}\.(js|wasm|data)$")
TYPES = {".wasm": "application/wasm", ".data": "application/octet-stream", ".webmanifest": "application/manifest+json",
         ".js": "text/javascript", ".html": "text/html; charset=utf-8", ".png": "image/png"}


class Handler(http.server.SimpleHTTPRequestHandler):
    def encoded_copy(self, path):
        """The compressed copy to send instead of path, and its encoding; (None, None) for the file itself."""
        accepted = {part.split(";")[0].strip() for part in self.headers.get("Accept-Encoding", "").split(",")}
        for encoding, suffix in (("br", ".br"), ("gzip", ".gz")):
            if encoding in accepted and os.path.isfile(path + suffix):
                return path + suffix, encoding
        return None, None

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path) or not os.path.isfile(path):
            return super().send_head()
        copy, encoding = self.encoded_copy(path)
        try:
            f = open(copy or path, "rb")
        except OSError:
            self.send_error(404, "File not found")
            return None
        stat = os.fstat(f.fileno())
        if self.not_modified(stat):
            f.close()
            return None
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(os.path.splitext(path)[1], self.guess_type(path)))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(stat.st_size))
        self.send_header("Last-Modified", self.date_time_string(stat.st_mtime))
        named = BUILD_NAMED.match(self.path.split("?")[0])
        self.send_header("Cache-Control", "public, max-age=31536000, immutable" if named else "no-cache")
        self.end_headers()
        return f

    def not_modified(self, stat):
        since = self.headers.get("If-Modified-Since")
        if not since or since != self.date_time_string(stat.st_mtime):
            return False
        self.send_response(304)
        self.send_header("Cache-Control", "no-cache")
        self.end_headers()
        return True

    def log_message(self, format, *args):   # quiet: the page fetches a handful of files per visit
        pass


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    folder, port = sys.argv[1], int(sys.argv[2])
    address = sys.argv[3] if len(sys.argv) == 4 else "0.0.0.0"
    handler = functools.partial(Handler, directory=folder)
    with http.server.ThreadingHTTPServer((address, port), handler) as server:
        # Port 0 lets the system pick one: say which, for whoever started the server.
        print(f"serving {folder} on port {server.server_address[1]}", flush=True)
        server.serve_forever()


if __name__ == "__main__":
    main()
