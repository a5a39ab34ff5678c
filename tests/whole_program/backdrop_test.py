#!/usr/bin/env python3
"""Whole-program test of the dark layer behind the guided tour's card and
behind dialogs: the real movark_desktop test build signed in against the fake
service on 127.0.0.1, under Xvfb. What the X server shows of the page
behind the layer must be darker while the tour or the palette is open, and
bright again once it closes, in the light and the dark theme.

usage: backdrop_test.py <movark_desktop> <fixtures dir> <server.mjs> <screenshot dir>
Exits 77 (skipped) when a tool is missing or the service cannot start (its port taken).
"""
import os
import subprocess
import sys
import time

from harness import (Session, click, fake_service, hermetic_env, page_ready, present, run_against_service,
                     screenshot, sign_in_on_page, wait_until)

# Empty dashboard background in the lower right of the 1280 x 800 screen: away
# from the tour's first target and card, the palette's box, the assistant
# button and the toasts (bottom centre).
REGION = "190x110+950+675"
# The layer is black at about half strength; a third darker is a clear margin.
DARKER = 0.67
DIALOG = '[role="dialog"][aria-modal="true"]'


def key(d, *values):
    actions = ([{"type": "keyDown", "value": v} for v in values]
               + [{"type": "keyUp", "value": v} for v in reversed(values)])
    d.s("POST", "/actions", {"actions": [{"type": "key", "id": "keys", "actions": actions}]})


class Screen:
    """Screenshots of the display, each kept under its name, and the mean
    brightness (0-255) of REGION in them."""

    def __init__(self, env, shots):
        self.env, self.shots = env, shots

    def brightness(self, name):
        path = os.path.join(self.shots, f"backdrop_{name}.png")
        if screenshot(self.env, path) <= 4:
            raise AssertionError(f"{path}: nothing drawn on the screen")
        out = subprocess.run(["convert", path, "-crop", REGION, "+repage", "-colorspace", "gray",
                              "-format", "%[fx:mean*255]", "info:"], capture_output=True, text=True,
                             check=True, timeout=30).stdout
        return float(out)

    def settled(self, name, limit=15):
        """The brightness once two screenshots half a second apart agree (the
        screen can follow the page a moment late)."""
        last = self.brightness(name)
        end = time.monotonic() + limit
        while time.monotonic() < end:
            time.sleep(0.5)
            now = self.brightness(name)
            if abs(now - last) < 0.5:
                return now
            last = now
        raise AssertionError(f"{name}: the screen kept changing")

    def until(self, name, what, probe, limit=15):
        """Screenshots until `probe(brightness)` holds; fails with the last reading."""
        end = time.monotonic() + limit
        while True:
            now = self.brightness(name)
            if probe(now):
                print(f"ok - {what} ({now:.1f})", flush=True)
                return now
            if time.monotonic() > end:
                raise AssertionError(f"{what}: brightness {now:.1f} in {name}")
            time.sleep(0.5)


def dimmed_by(screen, name, bright):
    return screen.until(name, f"{name}: the page behind is darker than {bright:.1f}",
                        lambda b: b < bright * DARKER)


def bright_again(screen, name, dim):
    return screen.until(name, f"{name}: the page is brighter than {dim:.1f} again",
                        lambda b: b * DARKER > dim)


def set_theme(d, dark):
    # The header's theme button is under the tour's layer; a script click reaches it.
    label = "Karanlık mod" if dark else "Aydınlık mod"
    d.eval(f"document.querySelector('button[aria-label=\"{label}\"]').click() || true")
    wait_until(f"the {'dark' if dark else 'light'} theme",
               lambda: d.eval("document.documentElement.classList.contains('dark')") == dark, 5)


def palette_dims(d, screen, theme):
    bright = screen.settled(f"{theme}_page")
    key(d, "\ue009", "k")
    wait_until("the palette", lambda: present(d, DIALOG), 10)
    dim = dimmed_by(screen, f"{theme}_palette", bright)
    key(d, "\ue00c")
    wait_until("the palette closed", lambda: not present(d, DIALOG), 10)
    bright_again(screen, f"{theme}_page_after_palette", dim)


def run(s, shots):
    d = s.driver
    screen = Screen(s.env, shots)
    wait_until("the sign-in screen", lambda: page_ready(d), 40)
    # A user new to the business: the general tour opens by itself.
    sign_in_on_page(d, tour=True)
    wait_until("the tour card", lambda: present(d, '[data-testid="tour-card"]'), 40)
    wait_until("the start-up splash gone",
               lambda: d.eval("document.querySelector('[data-testid=\"startup-splash\"]') === null"), 20)

    light_tour = screen.settled("light_tour")
    set_theme(d, dark=True)
    dark_tour = screen.settled("dark_tour")
    click(d, '[data-testid="tour-card"] button[aria-label="Turu kapat"]')
    wait_until("the tour closed", lambda: not present(d, '[data-testid="tour-card"]'), 10)
    bright_again(screen, "dark_page_after_tour", dark_tour)
    palette_dims(d, screen, "dark")

    set_theme(d, dark=False)
    wait_until("the light page", lambda: screen.brightness("light_page") > 128, 15)
    light_page = screen.settled("light_page")
    if light_page * DARKER <= light_tour:
        raise AssertionError(f"the light page ({light_page:.1f}) is not brighter than under the tour ({light_tour:.1f})")
    print(f"ok - the tour darkened the light page ({light_tour:.1f} against {light_page:.1f})", flush=True)
    palette_dims(d, screen, "light")


def scenario(args, tmp, svc):
    app, _fixtures, _server, shots = args
    os.makedirs(shots, exist_ok=True)
    with Session(app, env=hermetic_env(tmp), tmp=tmp) as s:
        run(s, shots)


def main():
    return run_against_service(__doc__, 4, ("Xvfb", "WebKitWebDriver", "import", "identify", "convert", "node"),
                               "movark-backdrop-", fake_service, scenario)


if __name__ == "__main__":
    sys.exit(main())
