#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the Korvald developers
# SPDX-License-Identifier: MIT
"""scripts/serve-site.py: its command line (help, and a clear error for each wrong
argument, with no server started), and what it serves (the compressed copy of a file and
of a folder's index.html, the plain file where gzip is not taken or a range is asked,
304 for a copy the browser holds, the cache headers)."""
import gzip
import http.client
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts',
                      'serve-site.py')


def run(*args):
    return subprocess.run([sys.executable, SCRIPT, *args], capture_output=True, text=True,
                          timeout=10)


class CommandLine(unittest.TestCase):
    def test_help_says_how_and_serves_nothing(self):
        for flag in ('--help', '-h'):
            result = run(flag)
            self.assertEqual(result.returncode, 0, flag)
            self.assertIn('usage: serve-site.py [-h] FOLDER [PORT]', result.stdout)
            self.assertNotIn('Serving', result.stdout)

    def test_wrong_arguments_are_named(self):
        with tempfile.TemporaryDirectory() as site, tempfile.TemporaryDirectory() as empty:
            open(os.path.join(site, 'index.html'), 'w').close()
            cases = [
                ((), 'the site folder to serve is missing'),
                (('--port', '80'), 'no such option or argument: --port'),
                (('-x', site), 'no such option or argument: -x'),
                ((os.path.join(site, 'nothere'),), 'does not exist or is not a folder'),
                ((empty,), 'holds no index.html'),
                ((site, 'eighty'), '"eighty" is not a port number'),
                ((site, '65536'), '65536 is not a port number'),
                ((site, '-1'), '-1 is not a port number'),
                ((site, '1', '2'), 'no such option or argument: 2'),
            ]
            for args, says in cases:
                with self.subTest(args=args):
                    result = run(*args)
                    self.assertEqual(result.returncode, 2)
                    last = result.stderr.strip().splitlines()[-1]
                    self.assertIn(says, last)
                    self.assertTrue(last.startswith('serve-site.py: error: '), last)
                    self.assertEqual(result.stdout, '')


class Serving(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        site = cls.folder.name
        cls.files = {'index.html': b'<!doctype html><title>site</title>' * 20,
                     'game.js': b'console.log("the game");' * 20,
                     'icon.png': b'\x89PNG not really'}
        for name, body in cls.files.items():
            with open(os.path.join(site, name), 'wb') as f:
                f.write(body)
            if name != 'icon.png':
                with open(os.path.join(site, name + '.gz'), 'wb') as f:
                    f.write(gzip.compress(body))
        os.mkdir(os.path.join(site, 'folder'))
        cls.server = subprocess.Popen([sys.executable, SCRIPT, site, '0'],
                                      stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                      text=True)
        line = cls.server.stdout.readline()
        cls.port = int(line.rsplit(':', 1)[1].strip('/\n'))

    @classmethod
    def tearDownClass(cls):
        cls.server.terminate()
        cls.server.wait(timeout=10)
        cls.server.stdout.close()
        cls.folder.cleanup()

    def get(self, path, **headers):
        connection = http.client.HTTPConnection('127.0.0.1', self.port, timeout=10)
        try:
            connection.request('GET', path, headers=headers)
            response = connection.getresponse()
            return response, response.read()
        finally:
            connection.close()

    def test_what_each_request_gets(self):
        index = self.files['index.html']
        script = self.files['game.js']
        cases = [
            # path, request headers, status, Content-Encoding, body once decoded, type
            ('/', {'Accept-Encoding': 'gzip, br'}, 200, 'gzip', index, 'text/html'),
            ('/?seed=3', {'Accept-Encoding': 'gzip'}, 200, 'gzip', index, 'text/html'),
            ('/index.html', {'Accept-Encoding': 'gzip'}, 200, 'gzip', index, 'text/html'),
            ('/', {}, 200, None, index, 'text/html'),
            ('/game.js', {'Accept-Encoding': 'gzip'}, 200, 'gzip', script, 'text/javascript'),
            # A range of the compressed copy would be no range of the file.
            ('/game.js', {'Accept-Encoding': 'gzip', 'Range': 'bytes=0-9'}, 200, None,
             script, 'text/javascript'),
            ('/icon.png', {'Accept-Encoding': 'gzip'}, 200, None, self.files['icon.png'],
             'image/png'),
        ]
        for path, headers, status, encoding, body, kind in cases:
            with self.subTest(path=path, headers=headers):
                response, data = self.get(path, **headers)
                self.assertEqual(response.status, status)
                self.assertEqual(response.getheader('Content-Encoding'), encoding)
                self.assertEqual(gzip.decompress(data) if encoding else data, body)
                self.assertTrue(response.getheader('Content-Type', '').startswith(kind))
                if encoding:
                    self.assertEqual(response.getheader('Vary'), 'Accept-Encoding')

    def test_cache_headers(self):
        for path, cache in (('/', 'no-cache'), ('/game.js', 'no-cache'),
                            ('/icon.png', 'public, max-age=86400')):
            with self.subTest(path=path):
                response, _ = self.get(path, **{'Accept-Encoding': 'gzip'})
                self.assertEqual(response.getheader('Cache-Control'), cache)

    def test_a_copy_the_browser_holds_is_not_sent_again(self):
        response, _ = self.get('/', **{'Accept-Encoding': 'gzip'})
        since = response.getheader('Last-Modified')
        response, data = self.get('/', **{'Accept-Encoding': 'gzip', 'If-Modified-Since': since})
        self.assertEqual((response.status, data), (304, b''))

    def test_a_folder_without_its_slash_is_sent_to_it(self):
        response, _ = self.get('/folder', **{'Accept-Encoding': 'gzip'})
        self.assertEqual(response.status, 301)
        self.assertEqual(response.getheader('Location'), '/folder/')
        response, _ = self.get('/nothere.js', **{'Accept-Encoding': 'gzip'})
        self.assertEqual(response.status, 404)


if __name__ == '__main__':
    unittest.main(verbosity=1)
