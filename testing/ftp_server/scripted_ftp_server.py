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
  size-550          SIZE is answered 550 (MDTM still works): a file of unknown size
  size-550-mdtm-550 SIZE and MDTM are answered 550
  size-502          SIZE is answered 502
  no-mdtm           MDTM is answered 502
  refuse-rest       REST is answered 502
  size-550-cut-426  SIZE is answered 550, and RETR sends half the file, then 426
  reset-data        the first RETR sends 256 KiB, then resets its data connection and never
                    answers on the control connection
  hold-retr         RETR is never answered
  drop-first-3      the first three connections are closed before the greeting

--rate N sends at most N bytes a second on each data connection (plain FTP only), so a test can
count on every connection of a download being open at once.
"""

import argparse
import json
import logging
import socket
import struct
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer

SCENARIOS = (
    "normal",
    "refuse-auth",
    "user-230",
    "greet-421",
    "hold-greeting",
    "multiline-530",
    "refuse-type",
    "size-550",
    "size-550-mdtm-550",
    "size-502",
    "no-mdtm",
    "refuse-rest",
    "size-550-cut-426",
    "reset-data",
    "hold-retr",
    "drop-first-3",
)

RESET_AFTER = 256 * 1024


class CommandLog:
    def __init__(self, path):
        self.file = open(path, "a", encoding="utf-8", buffering=1)
        self.connections = 0

    def write(self, entry):
        self.file.write(json.dumps(entry, separators=(",", ":")) + "\n")
        self.file.flush()


def make_data_handler(base):
    class ScriptedData(base):
        """Ends a transfer the way the scenario asks: a 426 in place of 226, or a reset."""

        def close(self):
            cut = getattr(self.cmd_channel, "cut_next", None)
            if cut and not self._closed:
                self.cmd_channel.cut_next = None
                if cut == "reset":
                    self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                    self._resp = ()
                elif self._resp and self._resp[0].startswith("226"):
                    self._resp = ("426 Connection closed; transfer aborted.", logging.info)
            return super().close()

    return ScriptedData


def make_paced_data_handler(rate):
    class PacedData(ThrottledDTPHandler):
        """Sends at most `rate` bytes a second from the first byte on (pyftpdlib's own throttle
        lets the first two seconds' worth through at once)."""

        write_limit = rate

        def _throttle_bandwidth(self, len_chunk, max_speed):
            now = time.monotonic()
            if not hasattr(self, "paced_since"):
                self.paced_since = now
                self.paced_bytes = 0
            self.paced_bytes += len_chunk
            ahead = self.paced_bytes / max_speed - (now - self.paced_since)
            if ahead <= 0:
                return

            def resume():
                self.add_channel(events=self.ioloop.WRITE)

            self.del_channel()
            self._cancel_throttler()
            self._throttler = self.ioloop.call_later(ahead, resume, _errback=self.handle_error)

    return PacedData


def make_handler(base, log, scenario, rate):
    class ScriptedHandler(base):
        retr_count = 0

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
            if scenario == "drop-first-3" and log.connections < 3:
                self.on_connect()
                self.close()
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

        def ftp_SIZE(self, path):
            if scenario in ("size-550", "size-550-mdtm-550", "size-550-cut-426"):
                self.respond("550 Could not get file size.")
                return
            if scenario == "size-502":
                self.respond("502 Command not implemented.")
                return
            return super().ftp_SIZE(path)

        def ftp_MDTM(self, path):
            if scenario == "size-550-mdtm-550":
                self.respond("550 No such file.")
                return
            if scenario == "no-mdtm":
                self.respond("502 Command not implemented.")
                return
            return super().ftp_MDTM(path)

        def ftp_REST(self, line):
            if scenario == "refuse-rest":
                self.respond("502 Command not implemented.")
                return
            return super().ftp_REST(line)

        def ftp_RETR(self, file):
            ScriptedHandler.retr_count += 1
            if scenario == "hold-retr":
                return
            cut = scenario == "size-550-cut-426" or (scenario == "reset-data" and ScriptedHandler.retr_count == 1)
            if not cut:
                return super().ftp_RETR(file)
            start = self._restart_position
            self._restart_position = 0
            with open(file, "rb") as f:
                f.seek(start)
                data = f.read()
            if scenario == "reset-data":
                self.cut_next = "reset"
                data = data[:RESET_AFTER]
            else:
                self.cut_next = "426"
                data = data[: len(data) // 2]
            self.push_dtp_data(data, isproducer=False, cmd="RETR")
            return file

        def ftp_TYPE(self, line):
            if scenario == "refuse-type":
                self.respond("504 Type not supported.")
                return
            return super().ftp_TYPE(line)

    data_base = make_paced_data_handler(rate) if rate else base.dtp_handler
    ScriptedHandler.dtp_handler = make_data_handler(data_base)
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
    parser.add_argument("--rate", type=int, default=0)
    args = parser.parse_args()
    if args.rate and args.cert:
        parser.error("--rate is for plain FTP only")

    logging.basicConfig(stream=sys.stderr, level=logging.INFO)
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elr")
    authorizer.add_anonymous(args.root, perm="elr")

    log = CommandLog(args.log)
    base = TLS_FTPHandler if args.cert else FTPHandler
    handler = make_handler(base, log, args.scenario, args.rate)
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
