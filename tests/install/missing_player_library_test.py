"""The installed program says so when it cannot open the video player library, and the launcher
hands its arguments over unchanged.

Usage: missing_player_library_test.py <build folder> <the player library's name>

The player library is made unusable through LD_LIBRARY_PATH: an empty file, or another library,
under the name the program opens. The program must then show its error box, name the library
and the loader's reason on its error output, end with exit status 1 once the box is closed, and
leave the user's folders as they were. Through a link from another folder, the launcher starts
the installed program with its arguments unchanged.
"""

import os
import shutil
import subprocess
import sys
import tempfile

from desktop_session import DesktopSession, TestFailure, run_test, wait_until
from installation import install

# Stands in for the program: records that it ran and with which arguments.
PROGRAM_STAND_IN = """#!/bin/sh
printf '%s\\n' "$@" > "$0.ran"
exit 7
"""


def some_other_library():
    """A shared library of this machine that is not the player library (zlib, which this Python
    has loaded)."""
    import zlib  # noqa: F401

    with open("/proc/self/maps") as maps:
        for line in maps:
            if "/libz.so" in line:
                return line.split()[-1]
    raise TestFailure("no zlib among this process's libraries")


def files_below(folder):
    """The files below a user folder, but for the window manager's own."""
    found = (os.path.relpath(os.path.join(parent, name), folder) for parent, _, names in os.walk(folder)
             for name in names)
    return sorted(name for name in found if not name.startswith("openbox" + os.sep))


def test(build_folder, library):
    problems = []
    with tempfile.TemporaryDirectory(prefix="vistrel-player-library-") as folder:
        root = install(build_folder, os.path.join(folder, "prefix"))
        launcher = os.path.join(root, "bin", "vistrel")

        empty = os.path.join(folder, "empty")
        os.makedirs(empty)
        open(os.path.join(empty, library), "wb").close()
        other = os.path.join(folder, "other")
        os.makedirs(other)
        shutil.copy(some_other_library(), os.path.join(other, library))

        for case, library_path in (("an empty file", empty), ("another library", other)):
            with DesktopSession("player-library") as desktop:
                desktop.start_program([launcher], {"LD_LIBRARY_PATH": library_path})
                try:
                    box = wait_until(lambda: desktop.x_windows("Vistrel Error"), 60, "the program's error box")[0]
                    desktop.xdotool("windowactivate", "--sync", box)
                    desktop.xdotool("key", "Return")
                    status = desktop.wait_for_program_exit(30)
                    said = desktop.program_output()
                    if status != 1:
                        problems.append("with %s as %s the program ended with %d" % (case, library, status))
                    if library not in said:
                        problems.append("with %s as %s the program said %r" % (case, library, said))
                    written = [name for user_folder in ("home", "data", "config", "cache")
                               for name in files_below(desktop.path(user_folder))]
                    if written:
                        problems.append("with %s as %s the program wrote %s" % (case, library, written))
                except TestFailure as failure:
                    problems.append("with %s as %s: %s\n%s" % (case, library, failure, desktop.program_output()))

        # The launcher, reached through a link from another folder, starts the installed program
        # with its arguments unchanged.
        program = os.path.join(root, "lib", "vistrel", "vistrel")
        with open(program, "w") as stand_in:
            stand_in.write(PROGRAM_STAND_IN)
        ran = program + ".ran"
        link = os.path.join(folder, "bin", "vistrel")
        os.makedirs(os.path.dirname(link))
        os.symlink(launcher, link)
        result = subprocess.run([link, "two words", "--option"], capture_output=True, text=True, timeout=60,
                                env={"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8"})
        arguments = open(ran).read() if os.path.exists(ran) else None
        if result.returncode != 7 or arguments != "two words\n--option\n":
            problems.append("the launcher ended with %d, the program got %r: %s"
                            % (result.returncode, arguments, result.stderr))

    if problems:
        raise TestFailure("\n".join(problems))


if __name__ == "__main__":
    sys.exit(run_test(lambda: test(os.path.abspath(sys.argv[1]), sys.argv[2])))
