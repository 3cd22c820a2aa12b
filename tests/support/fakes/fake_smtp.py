#!/usr/bin/python3
"""SMTP server for the tests: 127.0.0.1, a free port announced as
"READY <port>" on standard output. Each accepted message is written to the
spool folder as NNNN.eml, then NNNN.json (envelope, login, TLS) appears.
STARTTLS (or TLS from the first byte) with the given certificate, a login
required when --user is given, and each --refuse address refused at RCPT TO; the password comes from FAKE_SMTP_PASSWORD."""
import argparse
import asyncio
import json
import os
import ssl

from aiosmtpd.smtp import SMTP


class Spool:
    def __init__(self, folder, implicit, refused):
        self.folder = folder
        self.implicit = implicit
        self.refused = {a.lower() for a in refused}
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower() in self.refused:
            return "550 5.1.1 <%s>: mailbox unavailable" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.folder, "%04d" % self.count)
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        login = session.login_data
        meta = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "login": login.decode("utf-8", "replace") if isinstance(login, bytes) else (login or ""),
            "tls": bool(session.ssl) or self.implicit,
        }
        with open(base + ".tmp", "w", encoding="utf-8") as f:
            json.dump(meta, f)
        os.replace(base + ".tmp", base + ".json")
        return "250 Message accepted for delivery"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--spool", required=True)
    ap.add_argument("--cert")
    ap.add_argument("--key")
    ap.add_argument("--implicit-tls", action="store_true")
    ap.add_argument("--user", default="")
    ap.add_argument("--refuse", action="append", default=[])
    args = ap.parse_args()
    password = os.environ.get("FAKE_SMTP_PASSWORD", "")

    context = None
    if args.cert:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)

    def check(mechanism, login, secret):
        return login == args.user.encode() and secret == password.encode()

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    handler = Spool(args.spool, args.implicit_tls, args.refuse)

    def factory():
        return SMTP(handler,
                    hostname="fake-smtp",
                    tls_context=None if args.implicit_tls else context,
                    require_starttls=bool(context) and not args.implicit_tls,
                    auth_required=bool(args.user),
                    auth_require_tls=bool(context) and not args.implicit_tls,
                    auth_callback=check if args.user else None,
                    loop=loop)

    server = loop.run_until_complete(
        loop.create_server(factory, "127.0.0.1", 0, ssl=context if args.implicit_tls else None))
    print("READY", server.sockets[0].getsockname()[1], flush=True)
    loop.run_forever()


if __name__ == "__main__":
    main()
