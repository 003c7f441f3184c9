"""A small Language Server Protocol client for the tests: starts
diruderero-lsp, frames messages, and waits for answers and notifications."""
import json
import os
import pathlib
import queue
import subprocess
import threading
import time


class Client:
    def __init__(self, program, debounce=None):
        self.proc = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE)
        self.messages = queue.Queue()
        self.next_id = 1
        self.pending = []  # messages read while waiting for another
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        out = self.proc.stdout
        while True:
            headers = {}
            while True:
                line = out.readline()
                if not line:
                    self.messages.put(None)
                    return
                line = line.strip()
                if not line:
                    break
                name, _, value = line.decode().partition(":")
                headers[name.strip().lower()] = value.strip()
            body = out.read(int(headers["content-length"]))
            self.messages.put(json.loads(body))

    def send_raw(self, body: bytes):
        self.proc.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
        self.proc.stdin.flush()

    def send(self, message):
        message = dict(message, jsonrpc="2.0")
        self.send_raw(json.dumps(message).encode())

    def notify(self, method, params):
        self.send({"method": method, "params": params})

    def request(self, method, params, timeout=10):
        rid = self.next_id
        self.next_id += 1
        self.send({"id": rid, "method": method, "params": params})
        return self.wait(lambda m: m.get("id") == rid and "method" not in m, timeout)

    def wait(self, match, timeout=10):
        for i, m in enumerate(self.pending):
            if match(m):
                return self.pending.pop(i)
        end = time.monotonic() + timeout
        while True:
            left = end - time.monotonic()
            if left <= 0:
                raise TimeoutError("no matching message")
            try:
                m = self.messages.get(timeout=left)
            except queue.Empty:
                raise TimeoutError("no matching message")
            if m is None:
                raise EOFError("the server ended")
            if match(m):
                return m
            self.pending.append(m)

    def diagnostics(self, uri, timeout=10):
        """The next diagnostics published for `uri`."""
        m = self.wait(lambda m: m.get("method") == "textDocument/publishDiagnostics"
                      and m["params"]["uri"] == uri, timeout)
        return m["params"]["diagnostics"]

    def initialize(self, options=None):
        r = self.request("initialize", {"processId": os.getpid(), "rootUri": None,
                                        "capabilities": {},
                                        "initializationOptions": options or {}})
        self.notify("initialized", {})
        return r

    def open(self, path, text, version=1):
        uri = pathlib.Path(os.path.abspath(path)).as_uri()
        self.notify("textDocument/didOpen", {"textDocument": {
            "uri": uri, "languageId": "diruderero", "version": version, "text": text}})
        return uri

    def change(self, uri, text, version):
        self.notify("textDocument/didChange", {"textDocument": {"uri": uri, "version": version},
                                               "contentChanges": [{"text": text}]})

    def close(self):
        try:
            self.request("shutdown", None, timeout=5)
            self.notify("exit", None)
            return self.proc.wait(timeout=5)
        finally:
            if self.proc.poll() is None:
                self.proc.kill()
                self.proc.wait()
