"""Playlists given on the command line of the built program.

Usage: playlist_command_line_test.py <program file>

--help and --version answer on standard output without any display, an unknown option gets the
usage on standard error and exit status 2. On a desktop of its own, the program started with a
playlist file shows that playlist's groups in the channel bar, as a screen reader reads them; a
second start with another playlist, given by a path relative to where it is started, hands it to
the running copy, which shows its group too and keeps both for the next run.
"""

import os
import subprocess
import sys

from desktop_session import DesktopSession, TestFailure, run_test, showing, wait_until

STARTUP_SECONDS = 60

SPORT = ("#EXTM3U\r\n"
         "#EXTINF:-1 tvg-id=\"one\" group-title=\"Football\",Match One\r\nhttp://127.0.0.1:1/one\r\n"
         "#EXTINF:-1 group-title=\"Football\",Match Two\r\nhttp://127.0.0.1:1/two\r\n"
         "#EXTINF:-1,Loose Channel\r\nhttp://127.0.0.1:1/loose\r\n")
CINEMA = "#EXTINF:-1 group-title=\"Cinema\",Film\nhttp://127.0.0.1:1/film\n"


def check_answers_without_display(program):
    environment = {key: value for key, value in os.environ.items() if key not in ("DISPLAY", "WAYLAND_DISPLAY")}
    environment["QT_QPA_PLATFORM"] = "xcb"
    cases = [
        (["--help"], 0, "Usage:", True),
        (["--version"], 0, "Vistrel ", True),
        (["--no-such-option"], 2, "Usage:", False),
        (["list.m3u", "--no-such-option"], 2, "--no-such-option", False),
    ]
    for arguments, status, text, on_output in cases:
        result = subprocess.run([program] + arguments, env=environment, capture_output=True, text=True, timeout=60)
        shown, other = (result.stdout, result.stderr) if on_output else (result.stderr, result.stdout)
        if result.returncode != status or text not in shown or other:
            raise TestFailure("%r ended with %d (expected %d), output %r, error output %r"
                              % (arguments, result.returncode, status, result.stdout, result.stderr))


def test(program):
    check_answers_without_display(program)

    with DesktopSession("playlists") as desktop:
        os.makedirs(desktop.path("home", "lists"))
        sport = desktop.path("home", "lists", "Sport List.m3u")
        with open(sport, "w", newline="") as file:
            file.write(SPORT)
        with open(desktop.path("home", "lists", "cinema.m3u8"), "w") as file:
            file.write(CINEMA)

        desktop.start_program([program, sport])
        accessibility = desktop.accessibility()
        window = desktop.main_window(accessibility, STARTUP_SECONDS)

        def groups():
            return [node.name for node in showing(accessibility.snapshot(window) or [], "tree item")]

        def shows(*names):
            return lambda: all(name in groups() for name in names)

        # The playlist's groups come after the directory's, below what the bar shows at first: a
        # click on a group of the user's own and End bring the bar's last groups into view.
        accessibility.wait_for(window, lambda nodes: showing(nodes, "tree item", "My Favorites"), STARTUP_SECONDS,
                               "the channel bar")

        def scroll_to_end():
            desktop.click(showing(accessibility.snapshot(window), "tree item", "My Favorites")[0])
            desktop.xdotool("key", "End")

        scroll_to_end()
        try:
            wait_until(shows("Football (2)", "Sport List (1)"), STARTUP_SECONDS, "the playlist's groups")
        except TestFailure:
            raise TestFailure("the channel bar shows %r:\n%s" % (groups(), desktop.program_output()))
        shown = groups()
        if shown.index("Football (2)") > shown.index("Sport List (1)"):
            raise TestFailure("the groups are not in the file's order: %r" % shown)

        later = subprocess.run(["unshare", "--net", "--map-current-user", program, os.path.join("lists", "cinema.m3u8")],
                               cwd=desktop.path("home"), env=desktop.environment(), capture_output=True,
                               text=True, timeout=60)
        if later.returncode != 0:
            raise TestFailure("the second start ended with %d: %s" % (later.returncode, later.stderr))
        try:
            wait_until(lambda: scroll_to_end() or shows("Cinema (1)")(), 30, "the second playlist's group")
        except TestFailure:
            raise TestFailure("after the second start the channel bar shows %r" % groups())

        status = desktop.close_main_window()
        if status != 0:
            raise TestFailure("the program ended with exit status %d:\n%s" % (status, desktop.program_output()))
        index = desktop.path("data", "Vistrel", "playlists.xml")
        if not os.path.exists(index):
            raise TestFailure("no playlists.xml was kept:\n" + desktop.program_output())
        with open(index, encoding="utf-8") as file:
            kept = file.read()
        for source in (sport, desktop.path("home", "lists", "cinema.m3u8")):
            if source not in kept:
                raise TestFailure("playlists.xml does not keep %s:\n%s" % (source, kept))


if __name__ == "__main__":
    sys.exit(run_test(lambda: test(os.path.abspath(sys.argv[1]))))
