#!/usr/bin/env python3
"""Serves the browser build's page folder on loopback for a player on this machine.

    scripts/web/serve.py DIR [--port N]     (0, the default: any free port)

Only files of DIR, no folder listings, with the cross-origin isolation headers every server of
the page sends and application/wasm for the game. Prints the address to open.
"""
import argparse
import http.server
import os
import sys


class PageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
        ".json": "application/json",
        ".html": "text/html; charset=utf-8",
    }

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def list_directory(self, path):
        self.send_error(404, "not found")
        return None

    def send_head(self):
        # The base class already drops "..", empty and drive parts; anything that still
        # resolves outside the folder (a link out of it, say) is refused.
        full = os.path.realpath(self.translate_path(self.path))
        root = os.path.realpath(self.directory)
        if full != root and not full.startswith(root + os.sep):
            self.send_error(404, "not found")
            return None
        return super().send_head()

    def log_message(self, format, *args):
        pass


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("dir")
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.dir, "index.html")):
        sys.exit(f"serve: {args.dir} holds no index.html; build the page first (scripts/web/build)")

    def handler(*a, **k):
        return PageHandler(*a, directory=args.dir, **k)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    print(f"Open http://127.0.0.1:{server.server_address[1]}/ in a browser "
          "(the game plays on its own backend in the browser's storage); Ctrl+C stops.",
          flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
