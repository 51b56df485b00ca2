#!/usr/bin/env python3
"""Serves the browser build on this machine only, with the headers a page
needs for shared memory (the game program's task is a thread).

    scripts/serve-web.py [FOLDER] [PORT]      (build/web/site, 8080)
"""
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".data": "application/octet-stream"}

    def end_headers(self):
        # Cross-origin isolation: without it the browser gives no SharedArrayBuffer.
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, fmt, *args):
        pass


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "build/web/site"
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8080
    handler = functools.partial(Handler, directory=folder)
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as httpd:
        print(f"Kestrove at http://127.0.0.1:{httpd.server_address[1]}/kestrove.html", flush=True)
        httpd.serve_forever()


if __name__ == "__main__":
    main()
