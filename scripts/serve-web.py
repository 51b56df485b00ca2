#!/usr/bin/env python3
"""Serves the browser build on this machine only: each file's compressed copy
(NAME.gz, made by scripts/build-web.sh) to a browser that takes gzip, and the
cross-origin isolation headers, which give the page shared memory at once
(the game program's task is a thread).

    scripts/serve-web.py [--plain] [FOLDER] [PORT]      (build/web/site, 8080)

--plain leaves the isolation headers out, as most static hosts do: the page
then isolates itself with its own service worker and loads once more.
"""
import email.utils
import functools
import http.server
import os
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".data": "application/octet-stream", ".json": "application/json"}
    isolate = True

    def end_headers(self):
        if self.isolate:
            # Cross-origin isolation: without it the browser gives no SharedArrayBuffer.
            self.send_header("Cross-Origin-Opener-Policy", "same-origin")
            self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def compressed(self, path):
        """The compressed copy of path, when the browser takes one and it is
        not older than the file itself; else None."""
        accepts = [p.split(";")[0].strip() for p in self.headers.get("Accept-Encoding", "").split(",")]
        if "gzip" not in accepts or not os.path.isfile(path):
            return None
        gz = path + ".gz"
        try:
            if os.stat(gz).st_mtime < os.stat(path).st_mtime:
                return None
        except OSError:
            return None
        return gz

    def send_head(self):
        path = self.translate_path(self.path)
        gz = self.compressed(path)
        if gz is None:
            return super().send_head()
        f = open(gz, "rb")
        try:
            st = os.fstat(f.fileno())
            mtime = os.stat(path).st_mtime
            since = self.headers.get("If-Modified-Since")
            if since:
                try:
                    if int(mtime) <= email.utils.parsedate_to_datetime(since).timestamp():
                        self.send_response(http.HTTPStatus.NOT_MODIFIED)
                        self.send_header("Vary", "Accept-Encoding")
                        self.end_headers()
                        f.close()
                        return None
                except (TypeError, ValueError, OverflowError):
                    pass
            self.send_response(http.HTTPStatus.OK)
            self.send_header("Content-Type", self.guess_type(path))
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Vary", "Accept-Encoding")
            self.send_header("Content-Length", str(st.st_size))
            self.send_header("Last-Modified", self.date_time_string(int(mtime)))
            self.end_headers()
            return f
        except Exception:
            f.close()
            raise

    def log_message(self, fmt, *args):
        pass


def main():
    args = sys.argv[1:]
    plain = "--plain" in args
    args = [a for a in args if a != "--plain"]
    folder = args[0] if len(args) > 0 else "build/web/site"
    port = int(args[1]) if len(args) > 1 else 8080
    handler = functools.partial(type("H", (Handler,), {"isolate": not plain}), directory=folder)
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as httpd:
        print(f"Kestrove at http://127.0.0.1:{httpd.server_address[1]}/kestrove.html", flush=True)
        httpd.serve_forever()


if __name__ == "__main__":
    main()
