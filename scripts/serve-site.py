#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the Korvald developers
# SPDX-License-Identifier: MIT
"""Serves the browser build's site as a good static host would: a file's pre-compressed
copy (NAME.gz) to browsers that take gzip, a folder's index.html the same way, and cache
headers (the game's own files are checked with the server at each visit, the songs and
icons kept for a day)."""
import argparse
import email.utils
import functools
import http.server
import os
import sys

TYPES = {'.wasm': 'application/wasm', '.data': 'application/octet-stream',
         '.webmanifest': 'application/manifest+json', '.js': 'text/javascript',
         '.json': 'application/json', '.ogg': 'audio/ogg'}
KEPT_FOR_A_DAY = ('.ogg', '.png')


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    def end_headers(self):
        path = self.path.split('?', 1)[0]
        if path.endswith(KEPT_FOR_A_DAY):
            self.send_header('Cache-Control', 'public, max-age=86400')
        else:
            self.send_header('Cache-Control', 'no-cache')
        super().end_headers()

    def send_head(self):
        path = self.translate_path(self.path)
        # A folder asked for with its slash is its index.html (without it, the base
        # class sends the redirect that adds the slash).
        if os.path.isdir(path) and self.path.split('?', 1)[0].endswith('/'):
            path = os.path.join(path, 'index.html')
        compressed = path + '.gz'
        takes_gzip = 'gzip' in self.headers.get('Accept-Encoding', '')
        if not (takes_gzip and os.path.isfile(path) and os.path.isfile(compressed)
                and 'Range' not in self.headers):
            return super().send_head()
        stat = os.stat(compressed)
        since = self.headers.get('If-Modified-Since')
        if since:
            try:
                if email.utils.parsedate_to_datetime(since).timestamp() >= int(stat.st_mtime):
                    self.send_response(304)
                    self.send_header('Vary', 'Accept-Encoding')
                    self.end_headers()
                    return None
            except (TypeError, ValueError, IndexError, OverflowError):
                pass
        f = open(compressed, 'rb')
        self.send_response(200)
        self.send_header('Content-Type', self.guess_type(path))
        self.send_header('Content-Encoding', 'gzip')
        self.send_header('Vary', 'Accept-Encoding')
        self.send_header('Content-Length', str(stat.st_size))
        self.send_header('Last-Modified', self.date_time_string(stat.st_mtime))
        self.end_headers()
        return f


def port_number(text):
    try:
        port = int(text, 10)
    except ValueError:
        raise argparse.ArgumentTypeError(f'"{text}" is not a port number (0 to 65535)')
    if not 0 <= port <= 65535:
        raise argparse.ArgumentTypeError(f'{port} is not a port number (0 to 65535)')
    return port


def parse_arguments(argv):
    parser = argparse.ArgumentParser(
        prog='serve-site.py', usage='%(prog)s [-h] FOLDER [PORT]', description=__doc__,
        epilog='It listens on 127.0.0.1 only and prints the address it serves.')
    parser.add_argument('folder', nargs='?', metavar='FOLDER', help='the site to serve (build-web/site after '
                        '"bash scripts/web.sh build")')
    parser.add_argument('port', nargs='?', metavar='PORT', type=port_number, default=8000,
                        help='the port to listen on (default 8000; 0: any free one)')
    options, unknown = parser.parse_known_args(argv)
    if unknown:
        parser.error(f'no such option or argument: {" ".join(unknown)}')
    if options.folder is None:
        parser.error('the site folder to serve is missing')
    if not os.path.isdir(options.folder):
        parser.error(f'the folder "{options.folder}" does not exist or is not a folder')
    if not os.path.isfile(os.path.join(options.folder, 'index.html')):
        parser.error(f'the folder "{options.folder}" holds no index.html: it is not a site')
    return options


def main(argv):
    options = parse_arguments(argv)
    handler = functools.partial(SiteHandler, directory=options.folder)
    try:
        server = http.server.ThreadingHTTPServer(('127.0.0.1', options.port), handler)
    except OSError as error:
        sys.exit(f'serve-site.py: cannot listen on 127.0.0.1:{options.port}: {error.strerror}')
    with server:
        print(f'Serving {options.folder} on http://127.0.0.1:{server.server_address[1]}/', flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == '__main__':
    main(sys.argv[1:])
