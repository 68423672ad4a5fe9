"""The installed program starts from its launcher, finds its catalogues and reads its directory.

Usage: installed_program_test.py <build folder>

Two installs: a user's own (cmake --install --prefix ~/.local), started through its desktop
entry's command with a German LANG; and a packager's (DESTDIR staging with the prefix /usr),
started from the staged launcher with German saved in the settings. Each runs on a desktop of
its own without any network, and is closed through the window manager.
"""

import os
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

from desktop_session import DesktopSession, TestFailure, of_role, run_test, showing
from installation import desktop_entry, install, launch_command

SETTINGS_GERMAN = (b"\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TSettings>\r\n"
                   b"  <Language>de</Language>\r\n</TSettings>\r\n")
SETTINGS_ENGLISH = SETTINGS_GERMAN.replace(b">de<", b">en<")


def country_groups(program_folder):
    """'<country> (<channel count>)' for each country of the installed directory, in name order."""
    root = ElementTree.parse(os.path.join(program_folder, "countries.xml")).getroot()
    groups = []
    for country in root:
        count = sum(1 for element in country.iter() if element.tag.lower() == "channel")
        groups.append((country.get("name"), count))
    return ["%s (%d)" % group for group in sorted(groups)]


def counts_of(groups):
    return sorted(group[group.rindex("(") :] for group in groups)


def run_installed(root, command, language):
    """Starts the install on a desktop of its own and checks what a person sees; German comes
    from LANG ("lang") or from the saved settings ("settings")."""
    program_folder = os.path.join(root, "lib", "vistrel")
    expected_groups = country_groups(program_folder)
    _, entry = desktop_entry(root)

    with DesktopSession("installed") as desktop:
        environment = {}
        if language == "lang":
            environment["LANG"] = "de_DE.UTF-8"
        else:
            os.makedirs(desktop.path("data", "Vistrel"))
            with open(desktop.path("data", "Vistrel", "TSettings.xml"), "wb") as settings:
                settings.write(SETTINGS_GERMAN)
        desktop.start_program(command, environment)
        accessibility = desktop.accessibility()
        window = desktop.main_window(accessibility)

        def directory_shown(nodes):
            groups = [item.name for item in of_role(nodes, "tree item") if item.name.endswith(")")]
            return counts_of(groups) == counts_of(expected_groups)

        try:
            nodes = accessibility.wait_for(window, directory_shown, 60, "the installed directory's countries")
        except TestFailure:
            shown = [item.name for item in of_role(accessibility.snapshot(window), "tree item")]
            raise TestFailure("the channel bar shows %r, expected the countries %r" % (shown, expected_groups))

        problems = []
        groups = [item.name for item in of_role(nodes, "tree item") if item.name.endswith(")")]
        if language == "lang":
            # The window speaks the saved language (English on a first start); the language names
            # are looked up in the catalogue of LANG's language.
            if groups != expected_groups:
                problems.append("the channel bar shows %r, expected %r" % (groups, expected_groups))
            boxes = of_role(nodes, "combo box")
            if not any(box.name == "Englisch" for box in boxes):
                problems.append("the language box does not show English in German ('Englisch'): %r" % boxes)
        else:
            for caption in ("Sender suchen", "Jetzt läuft:"):
                if not showing(nodes, "panel", caption):
                    problems.append("no German %r in the window: %r" % (caption, showing(nodes, "panel")))

        window_class = desktop.x_property(desktop.x_windows("Vistrel")[0], "WM_CLASS")
        if not window_class.endswith('"%s"' % entry.get("StartupWMClass")):
            problems.append("the window's %s does not match the desktop entry's StartupWMClass=%s"
                            % (window_class, entry.get("StartupWMClass")))

        status = desktop.close_main_window()
        if status != 0:
            problems.append("the program ended with exit status %d:\n%s" % (status, desktop.program_output()))
        settings_file = desktop.path("data", "Vistrel", "TSettings.xml")
        expected_settings = SETTINGS_GERMAN if language == "settings" else SETTINGS_ENGLISH
        written = open(settings_file, "rb").read() if os.path.exists(settings_file) else None
        if written != expected_settings:
            problems.append("the settings file holds %r, expected %r" % (written, expected_settings))
        if problems:
            raise TestFailure("\n".join(problems))


def test(build_folder):
    with tempfile.TemporaryDirectory(prefix="vistrel-installed-") as folder:
        # A user's own install, started as the desktop's menu starts it.
        prefix = os.path.join(folder, "home", "a user", ".local")
        root = install(build_folder, prefix)
        _, entry = desktop_entry(root)
        run_installed(root, launch_command(entry), "lang")

        # A packager's staged install, started where it lies, before it reaches its prefix.
        stage = os.path.join(folder, "stage")
        root = install(build_folder, "/usr", destdir=stage)
        run_installed(root, [os.path.join(root, "bin", "vistrel")], "settings")


if __name__ == "__main__":
    sys.exit(run_test(lambda: test(os.path.abspath(sys.argv[1]))))
