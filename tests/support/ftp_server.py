#!/usr/bin/python3
# The test kit's FTP server: pyftpdlib on 127.0.0.1 with faults a test can ask
# for. Usage: ftp_server.py PORT ROOT STATE PASSWORD
#
# Any user name made of letters, digits, "-" and "_" logs in with PASSWORD and
# gets its own home ROOT/<user>, so tests running side by side never share a
# file. Each user's commands are appended to STATE/<user>.log, one per line as
# received (the password masked). Before each command the server reads
# STATE/<user>.json, when present, for the user's faults:
#   "cut_after": N   the data connection of a STOR is closed once N bytes of
#                    that transfer have arrived (the bytes are kept on disk),
#   "cuts": K        for the first K STORs of the user only (default 1),
#   "refuse_rest": true   REST is answered 502 as by a server without resume,
#   "refuse_logins": K    the first K logins of the user fail (530),
#   "dele_delay_ms": N    DELE is carried out and answered N ms late (the
#                         server serves its other clients meanwhile).
import json
import os
import re
import sys

from pyftpdlib.authorizers import AuthenticationFailed, DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer

PORT, ROOT, STATE, PASSWORD = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
NAME = re.compile(r"^[A-Za-z0-9_-]{1,200}$")
CUTS_DONE = {}
LOGINS_REFUSED = {}


def faults(user):
    try:
        with open(os.path.join(STATE, user + ".json"), encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


class Authorizer(DummyAuthorizer):
    def validate_authentication(self, username, password, handler):
        if not NAME.match(username or "") or password != PASSWORD:
            raise AuthenticationFailed("Authentication failed.")
        refused = LOGINS_REFUSED.get(username, 0)
        if refused < int(faults(username).get("refuse_logins", 0)):
            LOGINS_REFUSED[username] = refused + 1
            raise AuthenticationFailed("Login refused for the test.")
        if not self.has_user(username):
            home = os.path.join(ROOT, username)
            os.makedirs(home, exist_ok=True)
            self.add_user(username, password, home, perm="elradfmwMT")


class CuttingDTPHandler(DTPHandler):
    def __init__(self, sock, cmd_channel):
        super().__init__(sock, cmd_channel)
        self.limit = None
        user = cmd_channel.username
        f = faults(user)
        if "cut_after" in f and CUTS_DONE.get(user, 0) < int(f.get("cuts", 1)):
            self.limit = int(f["cut_after"])

    def recv(self, buffer_size):
        if self.receive and self.limit is not None:
            buffer_size = max(1, min(buffer_size, self.limit - self.tot_bytes_received))
        return super().recv(buffer_size)

    def handle_read(self):
        super().handle_read()
        if self.receive and self.limit is not None and self.tot_bytes_received >= self.limit and not self._closed:
            user = self.cmd_channel.username
            CUTS_DONE[user] = CUTS_DONE.get(user, 0) + 1
            self.file_obj.flush()
            self._resp = ("426 Connection closed; transfer aborted.", lambda *a: None)
            self.close()

    # The base class binds its own handle_read to the event.
    handle_read_event = handle_read


class Handler(FTPHandler):
    dtp_handler = CuttingDTPHandler
    authorizer = Authorizer()
    passive_ports = None

    def pre_process_command(self, line, cmd, arg):
        user = arg if cmd == "USER" else self.username
        if user and NAME.match(user):
            text = "PASS ******" if cmd == "PASS" else line
            with open(os.path.join(STATE, user + ".log"), "a", encoding="utf-8") as f:
                f.write(text + "\n")
        return super().pre_process_command(line, cmd, arg)

    def ftp_DELE(self, path):
        delay = int(faults(self.username).get("dele_delay_ms", 0)) if self.username else 0
        if delay > 0:
            self.ioloop.call_later(delay / 1000.0, super().ftp_DELE, path)
            return None
        return super().ftp_DELE(path)

    def ftp_REST(self, line):
        if self.username and faults(self.username).get("refuse_rest"):
            self.respond("502 Command not implemented.")
            return
        return super().ftp_REST(line)


if __name__ == "__main__":
    os.makedirs(ROOT, exist_ok=True)
    os.makedirs(STATE, exist_ok=True)
    FTPServer(("127.0.0.1", PORT), Handler).serve_forever()
