"""scripts/web/serve.py on loopback: the page's files with the right types and headers, and
nothing else: no folder listings, nothing outside the folder, no config (embedded play)."""
import http.client
import os
import re
import subprocess
import sys
import tempfile
import unittest

SERVER = sys.argv.pop(1)


class PageServerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        root = cls.tmp.name
        cls.page = os.path.join(root, "page")
        os.makedirs(os.path.join(cls.page, "sub"))
        files = {"index.html": b"<!doctype html>", "pixelkeep.wasm": b"\0asm\1\0\0\0",
                 "pixelkeep.js": b"var Module;", "pixelkeep.data": b"\1\2\3"}
        for name, body in files.items():
            with open(os.path.join(cls.page, name), "wb") as f:
                f.write(body)
        with open(os.path.join(root, "secret.txt"), "w") as f:
            f.write("outside")
        os.symlink(os.path.join(root, "secret.txt"), os.path.join(cls.page, "link.txt"))
        cls.server = subprocess.Popen([sys.executable, SERVER, cls.page], stdout=subprocess.PIPE,
                                      text=True)
        line = cls.server.stdout.readline()
        match = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
        if not match:
            cls.server.kill()
            raise RuntimeError("the server printed no address: " + line)
        cls.port = int(match.group(1))

    @classmethod
    def tearDownClass(cls):
        cls.server.terminate()
        cls.server.wait(10)
        cls.tmp.cleanup()

    def get(self, path):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        conn.request("GET", path)
        response = conn.getresponse()
        body = response.read()
        conn.close()
        return response, body

    def test_page_files_with_their_types_and_isolation_headers(self):
        for path, kind in [("/", "text/html"), ("/pixelkeep.wasm", "application/wasm"),
                           ("/pixelkeep.js", "text/javascript"),
                           ("/pixelkeep.data", "application/octet-stream")]:
            with self.subTest(path=path):
                response, body = self.get(path)
                self.assertEqual(response.status, 200)
                self.assertTrue(response.getheader("Content-Type").startswith(kind))
                self.assertEqual(response.getheader("Cross-Origin-Opener-Policy"), "same-origin")
                self.assertEqual(response.getheader("Cross-Origin-Embedder-Policy"),
                                 "require-corp")
        _, wasm = self.get("/pixelkeep.wasm")
        self.assertEqual(wasm, b"\0asm\1\0\0\0")

    def test_nothing_but_the_folders_files(self):
        for path in ["/sub/", "/../secret.txt", "/%2e%2e/secret.txt", "/link.txt",
                     "/web-config.json"]:
            with self.subTest(path=path):
                response, body = self.get(path)
                self.assertEqual(response.status, 404)
                self.assertNotIn(b"outside", body)


if __name__ == "__main__":
    unittest.main()
