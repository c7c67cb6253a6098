#!/usr/bin/python3
"""A stand-in for the model hub's JSON interface and download links, for the tests.

Listens on 127.0.0.1 and answers from the fixture files beside it (fixtures/search.json and
fixtures/repos.json):

  GET /api/models?sort=trendingScore...        the "trending" list
  GET /api/models?search=...                   the "search" list
  GET /api/{models,datasets}/<owner>/<name>/revision/<rev>?blobs=true
                                               the repository's answer ("model:owner/name" or
                                               "dataset:owner/name" in repos.json), 404
                                               "RepoNotFound" for an unknown one
  GET /<owner>/<name>/resolve/<rev>/<path>     302 to --storage-base/models/<owner>/<name>/<path>
  GET /datasets/<owner>/<name>/resolve/...     302 to --storage-base/datasets/<owner>/<name>/<path>

In repos.json a sibling with "$bytes": N gets N bytes of made-up content, written at start into
--storage-dir under the path the 302 names, and its "size" and "lfs" (with the content's sha256)
filled in. A repository with "$auth": "gated" answers 401 "GatedRepo" without a token and 403 with
a token that is not --token; "$auth": "private" answers 401 "RepoNotFound" to both. Their download
links answer the same way.

Repositories under the owner "faults" answer with one fault each:

  faults/s<status>             that status, no x-error-code
  faults/s<status>-<code>      that status with x-error-code <code>
  faults/high-byte             400 with an x-error-code holding the byte 0xE9
  faults/html-200              200 with an HTML page
  faults/huge                  200 with a 33 MiB body
  faults/hang                  reads the request and never answers

Every request is written to --log as one JSON line: {"method", "path" (with the query),
"authorization" (whether the header came)}.
"""

import argparse
import copy
import hashlib
import json
import os
import socketserver
import sys
import threading
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

HERE = os.path.dirname(os.path.abspath(__file__))


def made_up_bytes(name, size):
    """Content that depends on the file's name only, so a test can compute it."""
    out = bytearray()
    block = 0
    while len(out) < size:
        out += hashlib.sha256(f"{name}:{block}".encode()).digest()
        block += 1
    return bytes(out[:size])


def prepare_repos(repos, storage_dir):
    prepared = {}
    for key, answer in repos.items():
        kind, repo = key.split(":", 1)
        answer = copy.deepcopy(answer)
        for sibling in answer.get("siblings", []):
            if "$bytes" not in sibling:
                continue
            size = sibling.pop("$bytes")
            path = sibling["rfilename"]
            content = made_up_bytes(f"{repo}/{path}", size)
            target = os.path.join(storage_dir, kind + "s", repo, path)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "wb") as out:
                out.write(content)
            sibling["size"] = size
            if path.lower().endswith(".gguf") or path.endswith(".safetensors"):
                sibling["lfs"] = {"sha256": hashlib.sha256(content).hexdigest(), "size": size}
        prepared[(kind, repo)] = answer
    return prepared


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "hub-stand-in"

    def log_message(self, format, *args):
        pass

    def log_request_line(self):
        entry = {"method": self.command, "path": self.path, "authorization": "authorization" in
                 {name.lower() for name in self.headers.keys()}}
        with self.server.log_lock, open(self.server.log_path, "a") as log:
            log.write(json.dumps(entry) + "\n")

    def send(self, status, body=b"", content_type="application/json", headers=()):
        self.send_response_only(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def send_raw_error(self, status, code_bytes):
        body = b'{"error":"fault"}'
        self.wfile.write(f"HTTP/1.1 {status} Fault\r\n".encode() + b"X-Error-Code: " + code_bytes +
                         f"\r\nContent-Type: application/json\r\nContent-Length: {len(body)}\r\n\r\n".encode() + body)

    def send_json(self, value, status=200):
        self.send(status, json.dumps(value).encode())

    def send_error_code(self, status, code=None):
        headers = [("X-Error-Code", code)] if code else []
        self.send(status, json.dumps({"error": code or "error"}).encode(), headers=headers)

    def token_state(self):
        value = self.headers.get("Authorization")
        if value is None:
            return "none"
        return "good" if value == "Bearer " + self.server.token else "wrong"

    def refused(self, answer):
        """The answer that access rules give, or None when the request may see the repository."""
        rule = answer.get("$auth") if answer else None
        state = self.token_state()
        if rule == "gated" and state != "good":
            return (401, "GatedRepo") if state == "none" else (403, "GatedRepo")
        if rule == "private" and state != "good":
            return (401, "RepoNotFound")
        return None

    def do_GET(self):
        self.log_request_line()
        parsed = urllib.parse.urlsplit(self.path)
        parts = [urllib.parse.unquote(p) for p in parsed.path.split("/")[1:]]
        if parsed.path == "/api/models":
            query = urllib.parse.parse_qs(parsed.query)
            self.send_json(self.server.search["search" if "search" in query else "trending"])
        elif len(parts) >= 6 and parts[0] == "api" and parts[1] in ("models", "datasets") and parts[4] == "revision":
            self.answer_repo(parts[1][:-1], parts[2] + "/" + parts[3])
        elif len(parts) >= 5 and parts[2] == "resolve":
            self.answer_resolve("model", parts[0] + "/" + parts[1], parts[4:])
        elif len(parts) >= 6 and parts[0] == "datasets" and parts[3] == "resolve":
            self.answer_resolve("dataset", parts[1] + "/" + parts[2], parts[5:])
        else:
            self.send_error_code(404, "EntryNotFound")

    def visible_repo(self, kind, repo):
        """The repository's answer when this request may see it; else the refusal is sent and None
        given."""
        answer = self.server.repos.get((kind, repo))
        if answer is None:
            self.send_error_code(404, "RepoNotFound")
            return None
        refusal = self.refused(answer)
        if refusal:
            self.send_error_code(*refusal)
            return None
        return answer

    def answer_repo(self, kind, repo):
        if repo.startswith("faults/"):
            return self.answer_fault(repo[len("faults/"):])
        answer = self.visible_repo(kind, repo)
        if answer is not None:
            self.send_json({k: v for k, v in answer.items() if not k.startswith("$")})

    def answer_fault(self, name):
        if name == "high-byte":
            return self.send_raw_error(400, b"RevisionNotFound\xe9")
        if name == "html-200":
            return self.send(200, b"<!doctype html><title>Hub</title><p>Welcome</p>", "text/html")
        if name == "huge":
            return self.send(200, b"[" + b" " * (33 * 1024 * 1024) + b"]")
        if name == "hang":
            self.close_connection = True
            self.server.hung.wait()
            return
        if name.startswith("s"):
            status, _, code = name[1:].partition("-")
            if status.isdigit():
                return self.send_error_code(int(status), code or None)
        self.send_error_code(404, "RepoNotFound")

    def answer_resolve(self, kind, repo, path_parts):
        if self.visible_repo(kind, repo) is None:
            return
        target = "/".join([kind + "s", repo] + path_parts)
        location = self.server.storage_base + "/" + urllib.parse.quote(target)
        self.send(302, b"", "text/plain", headers=[("Location", location)])


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--storage-dir", required=True)
    parser.add_argument("--storage-base", required=True)
    parser.add_argument("--token", default="hf_standin_token")
    args = parser.parse_args()
    with open(os.path.join(HERE, "fixtures", "search.json")) as f:
        search = json.load(f)
    with open(os.path.join(HERE, "fixtures", "repos.json")) as f:
        repos = json.load(f)
    prepared = prepare_repos(repos, args.storage_dir)
    server = Server(("127.0.0.1", args.port), Handler)
    server.search = search
    server.repos = prepared
    server.storage_base = args.storage_base.rstrip("/")
    server.token = args.token
    server.log_path = args.log
    server.log_lock = threading.Lock()
    server.hung = threading.Event()
    open(args.log, "a").close()
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
