#!/usr/bin/python3
"""A scripted FTP(S) server for the engine's tests, on pyftpdlib.

Serves one folder on 127.0.0.1, to the anonymous user and to one named user, optionally with
explicit TLS (AUTH TLS, PBSZ, PROT). Every connection, command and close is written to a log of
JSON lines, one object per line:

  {"connection": 3, "event": "open"}
  {"connection": 3, "command": "USER", "argument": "joe"}
  {"connection": 3, "event": "close"}

A scenario changes one answer to show one fault:

  normal            the ordinary exchange
  refuse-auth       AUTH (any mechanism) is answered 534
  user-230          USER is answered 230 at once, so no PASS is needed
  greet-421         the greeting is 421, then the connection is closed
  hold-greeting     no greeting is sent until the client goes away
  multiline-530     PASS is answered with a 530 over three lines, the first about too many
                    connections
  refuse-type       TYPE is answered 504
"""

import argparse
import json
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer

SCENARIOS = (
    "normal",
    "refuse-auth",
    "user-230",
    "greet-421",
    "hold-greeting",
    "multiline-530",
    "refuse-type",
)


class CommandLog:
    def __init__(self, path):
        self.file = open(path, "a", encoding="utf-8", buffering=1)
        self.connections = 0

    def write(self, entry):
        self.file.write(json.dumps(entry, separators=(",", ":")) + "\n")
        self.file.flush()


def make_handler(base, log, scenario):
    class ScriptedHandler(base):
        def on_connect(self):
            log.connections += 1
            self.connection_id = log.connections
            log.write({"connection": self.connection_id, "event": "open"})

        def on_disconnect(self):
            log.write({"connection": getattr(self, "connection_id", 0), "event": "close"})

        def handle(self):
            if scenario == "greet-421":
                self.on_connect()
                self.respond("421 Too many users are connected, try again later.")
                self.close_when_done()
                return
            if scenario == "hold-greeting":
                self.on_connect()
                return
            super().handle()

        def pre_process_command(self, line, cmd, arg):
            log.write({"connection": self.connection_id, "command": cmd, "argument": arg})
            return super().pre_process_command(line, cmd, arg)

        def ftp_AUTH(self, line):
            if scenario == "refuse-auth":
                self.respond("534 TLS is not available here.")
                return
            return super().ftp_AUTH(line)

        def ftp_USER(self, line):
            if scenario == "user-230":
                self.username = line
                home = self.authorizer.get_home_dir("anonymous")
                self.handle_auth_success(home, "", "Logged in without a password.")
                return
            return super().ftp_USER(line)

        def ftp_PASS(self, line):
            if scenario == "multiline-530":
                self.push("530-Too many connections from your address.\r\n"
                          "530-Please wait for one of them to end.\r\n")
                self.respond("530 Login failed.")
                return
            return super().ftp_PASS(line)

        def ftp_TYPE(self, line):
            if scenario == "refuse-type":
                self.respond("504 Type not supported.")
                return
            return super().ftp_TYPE(line)

    if base is FTPHandler:
        # pyftpdlib's handler refuses AUTH with 500 when it has no TLS; the scenario's own
        # answer stands in for it.
        ScriptedHandler.proto_cmds = dict(FTPHandler.proto_cmds)
        ScriptedHandler.proto_cmds.update(
            {name: TLS_FTPHandler.proto_cmds[name] for name in ("AUTH", "PBSZ", "PROT")})

        def refuse_tls(self, line):
            self.respond("534 TLS is not available here.")

        if scenario != "refuse-auth":
            ScriptedHandler.ftp_AUTH = refuse_tls
        ScriptedHandler.ftp_PBSZ = refuse_tls
        ScriptedHandler.ftp_PROT = refuse_tls
    return ScriptedHandler


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--root", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--scenario", choices=SCENARIOS, default="normal")
    parser.add_argument("--user", default="joe")
    parser.add_argument("--password", default="secret")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    args = parser.parse_args()

    logging.basicConfig(stream=sys.stderr, level=logging.INFO)
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elr")
    authorizer.add_anonymous(args.root, perm="elr")

    log = CommandLog(args.log)
    base = TLS_FTPHandler if args.cert else FTPHandler
    handler = make_handler(base, log, args.scenario)
    handler.authorizer = authorizer
    handler.banner = "scripted FTP server ready."
    if args.cert:
        handler.certfile = args.cert
        handler.keyfile = args.key
        handler.tls_control_required = False
        handler.tls_data_required = False
    server = FTPServer(("127.0.0.1", args.port), handler)
    server.serve_forever()


if __name__ == "__main__":
    main()
