#!/usr/bin/env python3
"""Whole-program test of what `./dev.sh run` starts: the real movark_desktop
of a build folder (its service port, its CA) against the local service with
its seeded world, under Xvfb. The demo account signs in through the page, the
sidebar counts and the widget show the seeded summary, and signing out
reaches the service on that port.

usage: local_test.py <build folder> <server.mjs> <screenshot dir>
Exits 77 (skipped) when a tool or the program is missing, or the port is taken.
"""
import os
import sys

from harness import (SKIP, FakeService, Session, check, click, hermetic_env, invoke, mark_tours_seen,
                     page_ready, present, run_against_service, screenshot, switch_window, text_of,
                     type_into, wait_until, window_handles)


def run(s, svc, shots):
    d = s.driver
    d.s("POST", "/timeouts", {"script": 20000})
    check("the service prints the demo account", svc.demo is not None, True)
    wait_until("the sign-in screen", lambda: page_ready(d), 60)
    mark_tours_seen(d)
    type_into(d, 'input[type="email"]', svc.demo[0])
    type_into(d, 'input[autocomplete="current-password"]', svc.demo[1])
    click(d, 'button[type="submit"]')
    wait_until("the panel", lambda: present(d, '[data-testid="panel"]'), 30)

    def badges():
        return [text_of(d, f'[data-page="{p}"] [data-testid="sidebar-badge"]')
                for p in ("siparisler", "randevular", "mesajlar")]
    wait_until("the sidebar counts", lambda: badges() == ["3", "2", "1"], 30)
    print("ok - the sidebar shows the seeded counts", flush=True)
    shot = os.path.join(shots, "local_panel.png")
    check("the panel screenshot shows a drawn page", screenshot(s.env, shot) > 4, True)
    print(f"screenshot: {shot}")

    main = d.s("GET", "/window")
    check("the widget opens", invoke(d, "widget_toggle")["ok"], True)
    wait_until("the widget window", lambda: len(window_handles(d)) == 2, 10)
    switch_window(d, next(h for h in window_handles(d) if h != main))
    wait_until("the summary in the widget",
               lambda: text_of(d, '[data-count="pendingOrders"]') == "3Bekleyen sipariş", 20)
    check("the widget shows the seeded business", text_of(d, "h1"), "Ayşe Kafe")
    check("the widget shows the revenue",
          "Bugünkü ciro: 1.250 ₺" in (text_of(d, '[data-testid="widget-card"]') or ""), True)
    switch_window(d, main)

    # Signing out goes through the shell, whose origin check takes the build's port.
    click(d, '[data-testid="panel-header"] button.btn-secondary')
    wait_until("the sign-in screen again", lambda: present(d, '[data-testid="auth-card"]'), 20)
    wait_until("the sign-out at the service",
               lambda: any(r["path"] == "/api/auth/logout" for r in svc.log()), 20)
    print("ok - signing out reached the local service", flush=True)


def start_service(args, _tmp):
    build, server, _shots = args
    return FakeService(server, os.path.join(build, "fixtures"), demo=True)


def scenario(args, tmp, svc):
    build, _server, shots = args
    os.makedirs(shots, exist_ok=True)
    with Session(os.path.join(build, "desktop", "movark_desktop"), env=hermetic_env(tmp), tmp=tmp) as s:
        run(s, svc, shots)


def main():
    if len(sys.argv) == 4:
        build = os.path.abspath(sys.argv[1])
        if not os.access(os.path.join(build, "desktop", "movark_desktop"), os.X_OK):
            print(f"SKIP: no program built at {build}")
            return SKIP
    return run_against_service(__doc__, 3, ("Xvfb", "WebKitWebDriver", "import", "identify", "node"),
                               "movark-local-", start_service, scenario)


if __name__ == "__main__":
    sys.exit(main())
