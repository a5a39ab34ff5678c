#!/usr/bin/env python3
"""Whole-program test of the widget window: the real movark_desktop test build
signed in against the fake service on 127.0.0.1, under Xvfb. The widget
shows the business summary the main page sends it, and its counter opens the
main window on the orders page.

usage: widget_test.py <movark_desktop> <fixtures dir> <server.mjs> <screenshot dir>
Exits 77 (skipped) when a tool is missing or the service cannot start (its port taken).
"""
import os
import sys
import time

from harness import (Session, check, fake_service, hermetic_env, invoke, page_ready, present,
                     run_against_service, screenshot, sign_in_on_page, switch_window, text_of, wait_until,
                     window_handles)


def run(s, shots):
    d = s.driver
    d.s("POST", "/timeouts", {"script": 20000})
    wait_until("the sign-in screen", lambda: page_ready(d), 40)
    sign_in_on_page(d)
    wait_until("the panel", lambda: present(d, '[data-page="siparisler"]'), 20)
    main = d.s("GET", "/window")

    check("the widget opens", invoke(d, "widget_toggle")["ok"], True)
    wait_until("the widget window", lambda: len(window_handles(d)) == 2, 10)
    widget = next(h for h in window_handles(d) if h != main)
    switch_window(d, widget)
    wait_until("the summary in the widget",
               lambda: text_of(d, '[data-count="pendingOrders"]') == "3Bekleyen sipariş", 20)
    check("the widget shows the business", text_of(d, "h1"), "Ayşe Kafe")
    check("the widget shows the counts",
          [text_of(d, f'[data-count="{k}"]') for k in ("todayAppointments", "unreadMessages")],
          ["2Bugünkü randevu", "1Okunmamış mesaj"])
    card = text_of(d, '[data-testid="widget-card"]')
    check("the widget shows the next appointment", "Sıradaki randevu · 14:30 · Kahve tadımı" in card, True)
    check("the widget shows the revenue", "Bugünkü ciro: 1.250 ₺" in card, True)
    time.sleep(0.3)
    path = os.path.join(shots, "widget.png")
    colours = screenshot(s.env, path)
    print(f"screenshot: {path}")
    check("the screenshot shows a drawn widget", colours > 4, True)

    # The orders counter brings the main window up on the orders page.
    d.eval("document.querySelector('[data-count=\"pendingOrders\"]').click()")
    switch_window(d, main)
    wait_until("the orders page", lambda: present(d, '[data-page="siparisler"][aria-current="page"]'), 10)
    print("ok - the widget opened the main window on the orders page", flush=True)


def scenario(args, tmp, _svc):
    app, _fixtures, _server, shots = args
    os.makedirs(shots, exist_ok=True)
    with Session(app, env=hermetic_env(tmp), tmp=tmp) as s:
        run(s, shots)


def main():
    return run_against_service(__doc__, 4, ("Xvfb", "WebKitWebDriver", "import", "identify", "node"),
                               "movark-widget-", fake_service, scenario)


if __name__ == "__main__":
    sys.exit(main())
