#!/usr/bin/env python3
"""Whole-program test of the widget window: the real movark_desktop test build
signed in against the fake service on 127.0.0.1, under Xvfb. The widget
shows the business summary the main page sends it, and its counter opens the
main window on the orders page. With the business named per language, the
widget keeps its card and names the business in the page's language.

usage: widget_test.py <movark_desktop> <fixtures dir> <server.mjs> <screenshot dir>
Exits 77 (skipped) when a tool is missing or the service cannot start (its port taken).
"""
import json
import os
import subprocess
import sys
import time
import urllib.request

from harness import (Session, check, fake_service, hermetic_env, invoke, page_ready, present,
                     run_against_service, screenshot, sign_in_on_page, switch_window, text_of, wait_until,
                     window_handles)


PER_LANGUAGE = {"tr": "Ayşe Kafe (tr)", "en": "Ayse Cafe (en)", "az": "Ayşe Kafe (az)"}


def service_call(svc, method, path, body, token=None):
    """A request of the test itself to the fake service, as another client of the account would make it."""
    headers = {"Content-Type": "application/json", **({"Authorization": f"Bearer {token}"} if token else {})}
    req = urllib.request.Request(svc.url(path), data=json.dumps(body).encode(), method=method, headers=headers)
    with urllib.request.urlopen(req, context=svc.ctx, timeout=30) as r:
        return json.loads(r.read())


def widget_shot(s, d, path):
    """The widget window's part of the screen (the current window must be the widget)."""
    r = d.s("GET", "/window/rect")
    subprocess.run(["import", "-window", "root", "-crop", f"{r['width']}x{r['height']}+{r['x']}+{r['y']}", "+repage", path],
                   env=s.env, check=True, timeout=30)
    print(f"screenshot: {path}")


def named_per_language(s, svc, shots, main, widget):
    """The business renamed per language: the widget draws the page's language, with its counters and buttons."""
    d = s.driver
    login = service_call(svc, "POST", "/api/auth/login", {"email": "ayse@example.com", "password": "dogru-sifre"})
    service_call(svc, "PUT", "/api/vendor/businesses?businessId=b1", {"name": PER_LANGUAGE}, login["token"])
    for language, counter in (("tr", "3Bekleyen sipariş"), ("en", "3Pending orders")):
        switch_window(d, main)
        d.run(f"window.__movarkTest.store.getState().setLanguage({json.dumps(language)});"
              " window.__movarkTest.revalidate().then(() => done(true));")
        switch_window(d, widget)
        wait_until(f"the widget named in {language}", lambda: text_of(d, "h1") == PER_LANGUAGE[language], 20)
        check(f"the widget keeps its counters in {language}", text_of(d, '[data-count="pendingOrders"]'), counter)
        check(f"the widget keeps pin, hide and the panel button in {language}",
              [present(d, css) for css in ("[aria-pressed]", '[data-testid="widget-cta"]', "button[title]:not([aria-pressed])")],
              [True, True, True])
        widget_shot(s, d, os.path.join(shots, f"widget-per-language-{language}.png"))


def run(s, shots, svc):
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
    named_per_language(s, svc, shots, main, widget)
    switch_window(d, widget)

    # The orders counter brings the main window up on the orders page.
    d.eval("document.querySelector('[data-count=\"pendingOrders\"]').click()")
    switch_window(d, main)
    wait_until("the orders page", lambda: present(d, '[data-page="siparisler"][aria-current="page"]'), 10)
    print("ok - the widget opened the main window on the orders page", flush=True)


def scenario(args, tmp, svc):
    app, _fixtures, _server, shots = args
    os.makedirs(shots, exist_ok=True)
    with Session(app, env=hermetic_env(tmp), tmp=tmp) as s:
        run(s, shots, svc)


def main():
    return run_against_service(__doc__, 4, ("Xvfb", "WebKitWebDriver", "import", "identify", "node"),
                               "movark-widget-", fake_service, scenario)


if __name__ == "__main__":
    sys.exit(main())
