#!/usr/bin/python3
"""FTP server for the tests: one account on one root folder, 127.0.0.1, a free
port announced as "READY <port>" on standard output. The password comes from
the environment (FAKE_FTP_PASSWORD), never from the command line."""
import argparse
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--user", required=True)
    ap.add_argument("--refuse-overwrite", action="store_true",
                    help="answer 550 to STOR of a file that exists, as a release server does")
    args = ap.parse_args()

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, os.environ.get("FAKE_FTP_PASSWORD", ""), args.root, perm="elradfmwMT")

    class Handler(FTPHandler):
        def ftp_STOR(self, file, mode="w"):
            if args.refuse_overwrite and os.path.exists(file):
                self.respond("550 File exists.")
                return None
            return super().ftp_STOR(file, mode)

    Handler.authorizer = authorizer
    logging.basicConfig(level=logging.ERROR, stream=sys.stderr)
    server = FTPServer(("127.0.0.1", 0), Handler)
    print("READY", server.socket.getsockname()[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
