#!/usr/bin/env python3
"""A stand-in for the system browser, started by the program's opener as
`xdg-open <url>` (a wrapper of that name on PATH calls it).

usage: stand_in_browser.py <CA file> <work dir> <url>

Records the URL in <work dir>/opened and answers at once, as a desktop's opener
does. When the URL is the desktop sign-in page, it then plays the user in the
browser: once <work dir>/go exists it signs in at the fake service that serves
the page (the bridge claim, asking for the code) and shows the code by writing it to
<work dir>/code. Ends on its own after two minutes.
"""
import json
import os
import ssl
import sys
import time
import urllib.parse
import urllib.request

LIMIT = 120


def sign_in(ca, work, service, bridge_id):
    deadline = time.time() + LIMIT
    while not os.path.exists(os.path.join(work, "go")):
        if time.time() > deadline or not os.path.isdir(work):
            return
        time.sleep(0.1)
    req = urllib.request.Request(service + "/__test/bridge/claim", method="POST",
                                 data=json.dumps({"bridgeId": bridge_id, "code": True}).encode(),
                                 headers={"Content-Type": "application/json"})
    ctx = ssl.create_default_context(cafile=ca)
    with urllib.request.urlopen(req, context=ctx, timeout=10) as r:
        code = json.loads(r.read())["code"]
    part = os.path.join(work, "code.part")
    with open(part, "w") as f:
        f.write(code)
    os.replace(part, os.path.join(work, "code"))


def main():
    ca, work, url = sys.argv[1:4]
    with open(os.path.join(work, "opened"), "a") as f:
        f.write(url + "\n")
    parsed = urllib.parse.urlsplit(url)
    bridge_id = urllib.parse.parse_qs(parsed.query).get("bridgeId", [None])[0]
    if parsed.path != "/auth/desktop-bridge" or not bridge_id:
        return 0
    # The opener waits for this process: the browser goes on in a child.
    if os.fork() == 0:
        os.setsid()
        try:
            sign_in(ca, work, f"{parsed.scheme}://{parsed.netloc}", bridge_id)
        finally:
            os._exit(0)
    return 0


if __name__ == "__main__":
    sys.exit(main())
