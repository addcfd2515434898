#!/usr/bin/python3
# An FTP server a test starts for itself (the kit's shared one is
# ftp_server.py), on a free port of 127.0.0.1, which it prints
# on its first line once it listens.
#
#   ftp_tls_server.py ROOT USER PASSWORD [--log FILE] [--no-size]
#                 [--tls explicit|implicit --cert CERT --key KEY]
#
# --log writes every command received, one a line; --no-size answers SIZE as
# an unknown command; --tls explicit wants AUTH TLS, --tls implicit speaks TLS
# from the first byte of the control connection.
import argparse
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

arguments = argparse.ArgumentParser()
arguments.add_argument("root")
arguments.add_argument("user")
arguments.add_argument("password")
arguments.add_argument("--log")
arguments.add_argument("--no-size", action="store_true")
arguments.add_argument("--tls", choices=["explicit", "implicit"])
arguments.add_argument("--cert")
arguments.add_argument("--key")
a = arguments.parse_args()

base = FTPHandler
if a.tls:
    from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler

    class DonneesTls(TLS_DTPHandler):
        # pyftpdlib 1.5.7 closes a data channel in the middle of its TLS
        # handshake; keep it readable until the handshake is over.
        def readable(self):
            return True if self._ssl_accepting else super().readable()

    base = TLS_FTPHandler
    base.dtp_handler = DonneesTls
    base.certfile = a.cert
    base.keyfile = a.key
    base.tls_control_required = True
    base.tls_data_required = True


class Gestionnaire(base):
    if a.no_size:
        proto_cmds = {k: v for k, v in base.proto_cmds.items() if k != "SIZE"}

    def handle(self):
        if a.tls == "implicit":
            self.secure_connection(self.ssl_context)
        super().handle()

    def pre_process_command(self, line, cmd, arg):
        if a.log:
            with open(a.log, "a") as journal:
                journal.write(("PASS ****" if cmd == "PASS" else line) + "\n")
        return super().pre_process_command(line, cmd, arg)


autorisations = DummyAuthorizer()
autorisations.add_user(a.user, a.password, a.root, perm="elradfmw")
Gestionnaire.authorizer = autorisations
serveur = FTPServer(("127.0.0.1", 0), Gestionnaire)
print(serveur.address[1], flush=True)
serveur.serve_forever()
