"""The real movark_setup under Xvfb when its page's web process is killed (as
the system's out-of-memory killer would) while an install runs: the window
shows its built-in page (in the language the page showed) instead of a fresh
setup page, a close request does not end the setup, the install runs to its
end and the built-in page shows that end, whose link leads back to the setup
page at its end; closing then ends the setup.

usage: setup_page_process_test.py <movark_setup> <screenshot folder>
"""
import os
import shutil
import signal
import subprocess
import sys
import time

from attached import descendants
from harness import check, request_close, start_xvfb, stop, wait_until
from setup_screen import (BUTTON, click, differs, green_pixels, setup_case, setup_window, shoot,
                          wait_for_page, xdo)

# Rows of the primary button: green on the setup page in every state.
BUTTON_ROWS = (350, 400)
LINK = (330, 311)  # the built-in page's link back, once the install has ended


def main():
    case = setup_case(__doc__, "movark-setup-pp-", hold=True)
    binary, shots, tmp, env, hold, installed = (case.binary, case.shots, case.tmp, case.env,
                                                case.hold, case.installed)
    procs = []
    released = False
    try:
        procs.append(start_xvfb(env))
        setup = subprocess.Popen([binary], env=env)
        procs.append(setup)
        wid = setup_window(env)
        english = os.path.join(shots, "setup-before-kill-en.png")
        wait_for_page(env, wid, english)
        # Turkish picked in the language select: the built-in page follows the
        # page's choice, not the system's.
        xdo(env, "windowfocus", "--sync", wid)
        xdo(env, "key", "Tab")
        xdo(env, "type", "t")
        before = os.path.join(shots, "setup-before-kill.png")

        def turkish():
            shoot(env, wid, before)
            return differs(env, english, before)
        wait_until("the page in Turkish", turkish, 15, 0.3)

        click(env, wid, BUTTON)
        wait_until("the package to wait for the test",
                   lambda: os.path.exists(os.path.join(hold, "held")), 20)
        pages = descendants(setup.pid, "WebKitWebProcess")
        check("one page process", len(pages), 1)
        os.kill(pages[0], signal.SIGKILL)

        # The built-in page: no setup page (its primary button is green in
        # every state), and no page process of the old one.
        stopped = os.path.join(shots, "setup-page-stopped.png")

        def built_in_page():
            shoot(env, wid, stopped)
            return green_pixels(env, stopped, *BUTTON_ROWS) < 50 and \
                differs(env, before, stopped)
        wait_until("the built-in page", built_in_page, 30, 0.3)
        time.sleep(1)  # a reload of the setup page would show by now
        shoot(env, wid, stopped)
        check("setup page not loaded again while installing",
              green_pixels(env, stopped, *BUTTON_ROWS) < 50, True)
        screen = os.path.join(shots, "setup-page-stopped-screen.png")
        subprocess.run(["import", "-window", "root", screen], env=env, check=True, timeout=30)

        # Closing is refused while the install runs.
        request_close(env, wid)
        time.sleep(1.5)
        check("setup still running after a close request", setup.poll(), None)
        check("window still shown", setup_window(env), wid)

        open(os.path.join(hold, "release"), "w").close()
        released = True
        wait_until("the installed program", lambda: os.path.isfile(installed), 30)
        ended = os.path.join(shots, "setup-page-stopped-ended.png")

        def end_shown():
            shoot(env, wid, ended)
            return differs(env, stopped, ended)
        wait_until("the install's end on the built-in page", end_shown, 20, 0.3)
        check("setup still running once the install ended", setup.poll(), None)
        subprocess.run(["import", "-window", "root", os.path.join(shots, "setup-page-stopped-ended"
                                                                         "-screen.png")],
                       env=env, check=True, timeout=30)

        # Its link goes back to the setup page, at its end: "Finish" under a
        # ticked "Launch Movark".
        click(env, wid, LINK)
        done = os.path.join(shots, "setup-page-stopped-done.png")

        def finished():
            shoot(env, wid, done)
            return green_pixels(env, done, *BUTTON_ROWS) > 1000 and \
                green_pixels(env, done, 315, 345, 250, 290) > 100
        wait_until("the setup page at its end", finished, 20, 0.3)

        # The install is over: a close request ends the setup.
        request_close(env, wid)
        check("setup exit code after closing", setup.wait(30), 0)
        return 0
    finally:
        if not released:
            open(os.path.join(hold, "release"), "w").close()
        stop(procs)
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
