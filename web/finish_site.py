#!/usr/bin/python3
"""Finishes the page in its site folder after every build: the script, wasm and data get names of
their own build (tapsphere-<id>.js ...), which index.html is stamped with, so a host may keep them
for a year; sw.js caches exactly this build's files under a cache named after it, so a second
visit starts offline and the next build replaces the cache; and every file that compresses gets a
gzip and a brotli copy beside it (name.gz, name.br) for a server to send as they are.

usage: finish_site.py SITE_DIR BROTLI
"""
import gzip
import hashlib
import json
import os
import re
import subprocess
import sys

BUILT = ("tapsphere.js", "tapsphere.wasm", "tapsphere.data")   # what the link writes
PAGE = ("index.html", "manifest.webmanifest", "icon-192.png", "icon-512.png", "icon-maskable-512.png")
COMPRESSED = (".html", ".js", ".wasm", ".data", ".webmanifest")


def unstamped(page):
    """index.html as the source has it, whether or not it was stamped already."""
    page = re.sub(r"window\.tsPage = \{[^\n]*\};   /\*page\*/", "/*page*/", page)
    page = re.sub(r"(<link rel=\"preload\"[^\n]*\n)*<link rel=\"preload\"[^\n]*>", "<!--preload-->", page)
    return re.sub(r'<script src="tapsphere(-[0-9a-f]{12})?\.js"></script>', "", page)


def build_id(site):
    digest = hashlib.sha256()
    for name in BUILT + PAGE:
        with open(os.path.join(site, name), "rb") as f:
            data = f.read()
        if name == "index.html":
            data = unstamped(data.decode("utf-8")).encode("utf-8")
        digest.update(name.encode() + b"\0" + data)
    return digest.hexdigest()[:12]


def named(name, ident):
    stem, ext = os.path.splitext(name)
    return f"{stem}-{ident}{ext}"


def drop_old_builds(site, keep):
    pattern = re.compile(r"^tapsphere-[0-9a-f]{12}\.(js|wasm|data)(\.gz|\.br)?$")
    for name in os.listdir(site):
        if pattern.match(name) and not name.startswith(f"tapsphere-{keep}."):
            os.remove(os.path.join(site, name))


def link(site, name, target):
    path = os.path.join(site, target)
    if os.path.exists(path):
        os.remove(path)
    os.link(os.path.join(site, name), path)


def stamp_page(site, files, sizes):
    path = os.path.join(site, "index.html")
    with open(path, encoding="utf-8") as f:
        page = f.read()
    config = {"wasm": files["tapsphere.wasm"], "data": files["tapsphere.data"],
              "wasmBytes": sizes["tapsphere.wasm"], "dataBytes": sizes["tapsphere.data"]}
    page, count = re.subn(r"window\.tsPage = \{[^\n]*\};   /\*page\*/",
                          "window.tsPage = " + json.dumps(config) + ";   /*page*/", page)
    if count != 1:
        sys.exit("finish_site: index.html has no window.tsPage line to stamp")
    # The downloads start with the page, before the script that needs them has run (the page's own
    # script fetches the wasm, counting its bytes).
    preload = (f'<link rel="preload" href="{files["tapsphere.data"]}" as="fetch" crossorigin>\n'
               f'<link rel="preload" href="{files["tapsphere.js"]}" as="script">')
    page = re.sub(r"<!--preload-->|(<link rel=\"preload\"[^\n]*\n)+<link rel=\"preload\"[^\n]*>", lambda _: preload, page, count=1)
    page = re.sub(r'<script src="tapsphere(-[0-9a-f]{12})?\.js"></script>', f'<script src="{files["tapsphere.js"]}"></script>', page)
    with open(path, "w", encoding="utf-8") as f:
        f.write(page)


def write_worker(site, ident, files):
    cached = ["./", "index.html"] + [files[n] for n in BUILT] + [n for n in PAGE if n != "index.html"]
    worker = f"""// Written by web/finish_site.py for build {ident}: this build's files, cached on install under a
// cache named after the build; the old builds' caches go when this one takes over. Pages come
// from the cache first and fall back to the network, so a second visit needs no network at all.
const CACHE = 'tapsphere-{ident}';
const FILES = {json.dumps(cached)};
self.addEventListener('install', (event) => {{
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
}});
self.addEventListener('activate', (event) => {{
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('tapsphere-') && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
}});
self.addEventListener('fetch', (event) => {{
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(request, {{ ignoreSearch: true }}))
    .then((hit) => hit || fetch(request)));
}});
"""
    with open(os.path.join(site, "sw.js"), "w", encoding="utf-8") as f:
        f.write(worker)


def compress(site, brotli, names):
    for name in names:
        path = os.path.join(site, name)
        with open(path, "rb") as f:
            data = f.read()
        with open(path + ".gz", "wb") as out:
            out.write(gzip.compress(data, compresslevel=9, mtime=0))
        subprocess.run([brotli, "-q", "11", "-f", "-o", path + ".br", path], check=True)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    site, brotli = sys.argv[1], sys.argv[2]
    ident = build_id(site)
    drop_old_builds(site, ident)
    files = {name: named(name, ident) for name in BUILT}
    for name, target in files.items():
        link(site, name, target)
    sizes = {name: os.path.getsize(os.path.join(site, name)) for name in BUILT}
    stamp_page(site, files, sizes)
    write_worker(site, ident, files)
    compress(site, brotli, [n for n in sorted(os.listdir(site))
                            if n.endswith(COMPRESSED) and (n.startswith("tapsphere-") or not n.startswith("tapsphere"))])
    print(f"site: build {ident}, {len(files)} build-named files, sw.js, gzip and brotli copies")


if __name__ == "__main__":
    main()
