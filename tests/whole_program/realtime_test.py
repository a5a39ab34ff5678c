#!/usr/bin/env python3
"""Whole-program test of the realtime connection and page snapshots: the real
movark_desktop test build against the fake service on 127.0.0.1 (HTTPS and
socket.io with the test certificate), under Xvfb with trayer as the tray host:
the tray menu's status follows the connection while the socket server stops
and restarts.

usage: realtime_test.py <movark_desktop> <fixtures dir> <fake service server.mjs> <screenshot dir>
Exits 77 (skipped) when a tool is missing or the service cannot start (its port taken).
"""
import html
import json
import os
import re
import subprocess
import sys
import urllib.request

from harness import (Session, check, click, fake_service, hermetic_env, page_ready, present,
                     run_against_service, sign_in_on_page, stop, wait_until)
from screen import program_pid, tray_status

LOST = "Bağlantı kesildi. Gösterilen veriler güncel olmayabilir."
CHAT_SENDER = "Tom & Jerry"
CHAT_TEXT = '<b>kalın</b> <a href="https://evil.example/">tıkla</a> <img src="x"> & 3 > 2'
CHAT_TEXT_ESCAPED = ('&lt;b&gt;kalın&lt;/b&gt; &lt;a href="https://evil.example/"&gt;tıkla&lt;/a&gt; '
                     '&lt;img src="x"&gt; &amp; 3 &gt; 2')
SNAP_PREFIX = "movark-panel-snap:v1:"
# The main window (1280 x 800, centred) leaves the tray host in the top-left corner free.
SCREEN = "1920x1080x24"
TRAY_HOST = ["trayer", "--edge", "top", "--align", "left", "--widthtype", "request", "--height", "32"]


def realtime(svc, action, body=None):
    req = urllib.request.Request(svc.url(f"/__test/realtime/{action}"), method="POST",
                                 data=json.dumps(body or {}).encode(), headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(req, context=svc.ctx, timeout=5) as r:
        return json.loads(r.read())


def notify_calls(log):
    """(summary, body) of each Notify call dbus-monitor recorded: its string
    arguments are the application name, the icon, the summary and the body."""
    calls = []
    for block in log.split("method call")[1:]:
        strings = re.findall(r'^\s+string "(.*)"$', block, re.M)
        if len(strings) >= 4:
            calls.append((strings[2], strings[3]))
    return calls


def on_websocket(svc):
    return any(c["transport"] == "websocket" and any(r.startswith("business:") for r in c["rooms"])
               for c in realtime(svc, "clients"))


def banner_lost(d):
    return d.eval("document.querySelector('[data-testid=\"connection-banner\"]').textContent") == LOST


# Records the text of the keep-alive's cover the first time it shows.
COVER_WATCH = """(() => {
  window.__coverText = null;
  const cover = document.querySelector('[data-panel-cover]');
  const norm = (t) => t.replace(/\\s+/g, ' ').trim();
  const look = () => {
    if (window.__coverText === null && cover.style.display === 'block' && cover.textContent.trim() !== '') {
      window.__coverText = norm(cover.textContent);
    }
  };
  new MutationObserver(look).observe(cover, { attributes: true, childList: true, subtree: true });
  return true;
})()"""

# The text of the orders page's stored snapshot (its value is "<time>\\n<html>").
STORED_SNAPSHOT_TEXT = """(() => {
  const key = Object.keys(localStorage).filter((k) => k.startsWith(%s) && k.includes('|siparisler|')).sort()[0];
  const value = localStorage.getItem(key);
  const html = value.slice(value.indexOf('\\n') + 1);
  const doc = new DOMParser().parseFromString(html, 'text/html');
  return doc.body.textContent.replace(/\\s+/g, ' ').trim();
})()"""


def snapshot_keys(d):
    return d.eval(f"Object.keys(localStorage).filter((k) => k.startsWith({json.dumps(SNAP_PREFIX)})).sort()")


def wait_tray_status(s, want):
    shot = os.path.join(s.shots, f"tray_menu_{want}.png")
    wait_until(f"the tray status {want}", lambda: tray_status(s.env, s.pid, shot) == want, 60, step=0.5)
    print(f"ok - the tray menu shows the status {want}", flush=True)


def first_run(s, svc):
    d = s.driver
    d.s("POST", "/timeouts", {"script": 20000})
    wait_until("the sign-in screen", lambda: page_ready(d), 40)
    sign_in_on_page(d)
    wait_until("the signed-in frame", lambda: present(d, '[data-testid="panel"]'), 20)

    wait_until("the connection upgraded to a WebSocket in the business room", lambda: on_websocket(svc), 30)
    print("ok - the program connected over wss with the test certificate", flush=True)
    wait_until("the program's pid", lambda: program_pid(s.env) is not None, 10)
    s.pid = program_pid(s.env)
    wait_tray_status(s, "running")

    realtime(svc, "pause")
    wait_until("the lost-connection banner", lambda: banner_lost(d), 30)
    print("ok - a stopped realtime server shows the connection as lost", flush=True)
    wait_tray_status(s, "offline")
    realtime(svc, "resume")
    wait_until("the connection back", lambda: on_websocket(svc) and not banner_lost(d), 60)
    print("ok - the restarted realtime server brings the connection back", flush=True)
    wait_tray_status(s, "running")

    click(d, '[data-page="siparisler"]')
    wait_until("a stored snapshot of the orders page",
               lambda: any("|siparisler|" in k for k in snapshot_keys(d)), 20)
    click(d, '[data-page="dashboard"]')
    wait_until("the dashboard", lambda: present(d, '[data-page="dashboard"][aria-current="page"]'), 10)

    # An order while the window is hidden reaches the session's notification service.
    d.eval("document.querySelector('[data-testid=\"window-close\"]').click()")
    wait_until("the page hidden", lambda: d.eval("document.hidden"), 10)
    realtime(svc, "emit", {"room": "business:b1-uuid", "event": "new-order", "payload": {"id": "o1"}})
    wait_until("the notification at the session bus", lambda: "Yeni sipariş" in s.notifications(), 20)
    print("ok - an order while the window is hidden reached the notification service", flush=True)

    # A customer's chat message reaches the service as text: the body is
    # markup there, so its tags and "&" arrive escaped and read as sent.
    realtime(svc, "emit", {"room": "business:b1-uuid", "event": "chat-message", "payload": {
        "conversationId": "c-markup", "message": {"senderId": "customer-9", "senderName": CHAT_SENDER,
                                                  "text": CHAT_TEXT}}})
    wait_until("the chat notification at the session bus",
               lambda: any(n[0] == CHAT_SENDER for n in notify_calls(s.notifications())), 20)
    summary, body = next(n for n in notify_calls(s.notifications()) if n[0] == CHAT_SENDER)
    check("the chat message's body arrives escaped", body, CHAT_TEXT_ESCAPED)
    check("the body reads as the message sent", html.unescape(body), CHAT_TEXT)
    check("the summary stays plain text", summary, CHAT_SENDER)


def second_run(s, svc):
    d = s.driver
    d.s("POST", "/timeouts", {"script": 20000})
    wait_until("the page after the restart", lambda: page_ready(d), 40)
    wait_until("the restored session", lambda: present(d, '[data-testid="panel"]'), 10)
    check("the snapshots survived the restart", any("|siparisler|" in k for k in snapshot_keys(d)), True)
    # The cover drawn over the orders page while it loads is that page's stored snapshot.
    d.eval(COVER_WATCH)
    click(d, '[data-page="siparisler"]')
    wait_until("the cover over the orders page", lambda: d.eval("window.__coverText !== null"), 20)
    stored = d.eval(STORED_SNAPSHOT_TEXT % json.dumps(SNAP_PREFIX))
    check("the cover shows the stored snapshot's text", d.eval("window.__coverText"), stored)
    check("the stored snapshot has text", len(stored) > 0, True)
    click(d, '[data-testid="panel-header"] button.btn-secondary')
    wait_until("the sign-in screen after signing out", lambda: present(d, '[data-testid="auth-card"]'), 10)
    check("signing out removed every snapshot", snapshot_keys(d), [])


class NotificationBus:
    """A private session bus whose notification calls are recorded."""

    def __init__(self, tmp, env):
        self.address = f"unix:path={os.path.join(tmp, 'bus')}"
        self.log = os.path.join(tmp, "notify.log")
        self.env = env
        self.procs = []

    def __enter__(self):
        self.procs.append(subprocess.Popen(["dbus-daemon", "--session", "--nofork", f"--address={self.address}"],
                                           env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        wait_until("the session bus", lambda: os.path.exists(self.address.split("=", 1)[1]), 10)
        self.procs.append(subprocess.Popen(
            ["dbus-monitor", "--address", self.address,
             "type='method_call',interface='org.freedesktop.Notifications',member='Notify'"],
            env=self.env, stdout=open(self.log, "w"), stderr=subprocess.DEVNULL))
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.address
        return self

    def recorded(self):
        with open(self.log, encoding="utf-8", errors="replace") as f:
            return f.read()

    def __exit__(self, *exc):
        stop(self.procs)
        return False


def scenario(args, tmp, svc):
    app, _fixtures, _server, shots = args
    os.makedirs(shots, exist_ok=True)
    env = hermetic_env(tmp)
    with NotificationBus(tmp, env) as bus, Session(app, env=env, tmp=tmp, window_manager=True, size=SCREEN,
                                                   helpers=[TRAY_HOST]) as s:
        s.notifications, s.shots = bus.recorded, shots
        first_run(s, svc)
    with Session(app, env=env, tmp=tmp, window_manager=True) as s:
        second_run(s, svc)


def main():
    return run_against_service(
        __doc__, 4, ("Xvfb", "WebKitWebDriver", "openbox", "node", "dbus-daemon", "dbus-monitor", "trayer",
                     "xdotool", "xwininfo", "import", "convert"),
        "movark-realtime-", fake_service, scenario)


if __name__ == "__main__":
    sys.exit(main())
