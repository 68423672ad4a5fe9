"""The built program, started as a person starts it and driven with the mouse and the keyboard.

Usage: program_window_test.py <program file>

On a desktop of its own (X server, window manager, accessibility bus) and without any network,
the test clicks the search box, types a name and presses Enter, reads the results as a screen
reader does, clicks a channel, closes the cannot-play box that follows (no stream can be reached),
hides My Favorites through the View menu and closes the window through the window manager. Then
the program must have ended with exit code 0 and written its settings file.
"""

import os
import sys
import xml.etree.ElementTree as ElementTree

from desktop_session import DesktopSession, TestFailure, descendants, run_test, showing, wait_until

TYPED = "DW"
STARTUP_SECONDS = 60


def directory_channels(program_folder):
    """(country, channel name) of the directory beside the program, countries sorted by name as
    the program lists them."""
    root = ElementTree.parse(os.path.join(program_folder, "countries.xml")).getroot()
    countries = []
    for country in root:
        names = [channel.findtext("name") or "" for channel in country.iter() if channel.tag.lower() == "channel"]
        countries.append((country.get("name"), names))
    countries.sort(key=lambda entry: entry[0])
    return countries


def test(program):
    countries = directory_channels(os.path.dirname(program))
    expected_results = [name for _, names in countries for name in names if TYPED in name]
    if not expected_results:
        raise TestFailure("the directory beside the program holds no channel named with " + TYPED)

    with DesktopSession("window") as desktop:
        desktop.start_program([program])
        accessibility = desktop.accessibility()

        window = desktop.main_window(accessibility, STARTUP_SECONDS)
        nodes = accessibility.wait_for(
            window, lambda nodes: any(item.name.endswith(")") for item in showing(nodes, "tree item")),
            STARTUP_SECONDS, "the country groups in the channel bar")

        search_box = showing(nodes, "combo box", "Enter keyword")
        if len(search_box) != 1:
            raise TestFailure("no single search box among %r" % nodes)
        desktop.click(search_box[0])

        def search_box_focused(nodes):
            box = showing(nodes, "combo box", "Enter keyword")
            return box and any(node.focused() for node in [box[0]] + descendants(nodes, box[0]))

        accessibility.wait_for(window, search_box_focused, 20, "the keyboard focus in the search box")

        desktop.xdotool("type", "--delay", "80", TYPED)
        desktop.xdotool("key", "Return")

        def results():
            items = [node.name for node in showing(accessibility.snapshot(window), "tree item")]
            if "Search Results" not in items:
                return None
            shown = items[items.index("Search Results") + 1:]
            return shown if shown == expected_results else None

        try:
            wait_until(results, 20, "the search results for %r" % TYPED)
        except TestFailure:
            shown = [node.name for node in showing(accessibility.snapshot(window), "tree item")]
            raise TestFailure("after typing %r and Enter the channel bar shows %r, expected the search "
                              "results %r" % (TYPED, shown, expected_results))

        channel = expected_results[0]
        entry = showing(accessibility.snapshot(window), "tree item", channel)[0]
        desktop.click(entry)
        wait_until(lambda: showing(accessibility.snapshot(window), "panel", "Now Watching: " + channel),
                   20, "the player box naming %r" % channel)

        # Without any network no stream plays, and the program says so in a box of its own.
        def cannot_play_box():
            for name, handle in accessibility.windows("Vistrel"):
                nodes = accessibility.snapshot(handle) or []
                if any(node.name == "Vistrel can not play this channel." for node in nodes):
                    buttons = showing(nodes, "push button", "OK")
                    if buttons:
                        return buttons[0]
            return None

        ok = wait_until(cannot_play_box, 60, "the box saying that the channel cannot be played")
        desktop.click(ok)
        wait_until(lambda: cannot_play_box() is None, 20, "the cannot-play box to close")

        view = showing(accessibility.snapshot(window), "menu item", "View")[0]
        desktop.click(view)
        favorites = wait_until(lambda: showing(accessibility.snapshot(window), "menu item", "Favorite Channels"),
                               20, "the View menu")
        desktop.click(favorites[0])
        wait_until(lambda: not showing(accessibility.snapshot(window), "tree item", "My Favorites"),
                   20, "My Favorites to be hidden")

        status = desktop.close_main_window()
        if status != 0:
            raise TestFailure("the program ended with exit status %d:\n%s" % (status, desktop.program_output()))

        settings_file = desktop.path("data", "Vistrel", "TSettings.xml")
        if not os.path.exists(settings_file):
            raise TestFailure("the program wrote no settings file:\n" + desktop.program_output())
        with open(settings_file, "rb") as settings:
            written = settings.read()
        # The channel never started, so it is not remembered as the last one played.
        expected = (b"\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TSettings>\r\n"
                    b"  <FavoriteChannelsVisible>False</FavoriteChannelsVisible>\r\n"
                    b"  <Language>en</Language>\r\n"
                    b"</TSettings>\r\n")
        if written != expected:
            raise TestFailure("the settings file holds %r, expected %r" % (written, expected))


if __name__ == "__main__":
    sys.exit(run_test(lambda: test(os.path.abspath(sys.argv[1]))))
