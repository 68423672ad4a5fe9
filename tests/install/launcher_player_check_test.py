"""The installed launcher starts the program only when the video player library loads.

Usage: launcher_player_check_test.py <build folder>

The player library is made unusable through LD_LIBRARY_PATH: an empty file, or another library,
under its name. The launcher must then name the library and the loader's reason, end with exit
status 1 and not start the program; on a desktop it shows the same words in a box. With the
library in order it starts the program with the arguments it was given.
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


def player_library_name(program_folder):
    """The name the program asks the loader for, as the loader's own listing shows it."""
    listing = subprocess.run(["ldd", os.path.join(program_folder, "vistrel")], capture_output=True, text=True,
                             timeout=60).stdout
    names = [line.split()[0] for line in listing.splitlines() if line.strip().startswith("libmpv.so")]
    if len(names) != 1:
        raise TestFailure("the installed program names no single libmpv:\n" + listing)
    return names[0]


def some_other_library():
    """A shared library of this machine that is not the player library (zlib, which this Python
    has loaded)."""
    import zlib  # noqa: F401

    with open("/proc/self/maps") as maps:
        for line in maps:
            if "/libz.so" in line:
                return line.split()[-1]
    raise TestFailure("no zlib among this process's libraries")


def test(build_folder):
    with tempfile.TemporaryDirectory(prefix="vistrel-launcher-") as folder:
        root = install(build_folder, os.path.join(folder, "prefix"))
        launcher = os.path.join(root, "bin", "vistrel")
        program_folder = os.path.join(root, "lib", "vistrel")
        library = player_library_name(program_folder)
        # The check runs before the program, so the program may now be anything.
        program = os.path.join(program_folder, "vistrel")
        with open(program, "w") as stand_in:
            stand_in.write(PROGRAM_STAND_IN)
        ran = program + ".ran"

        empty = os.path.join(folder, "empty")
        os.makedirs(empty)
        open(os.path.join(empty, library), "wb").close()
        other = os.path.join(folder, "other")
        os.makedirs(other)
        shutil.copy(some_other_library(), os.path.join(other, library))

        problems = []
        environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8"}
        for case, library_path in (("an empty file", empty), ("another library", other)):
            result = subprocess.run([launcher], env=dict(environment, LD_LIBRARY_PATH=library_path),
                                    capture_output=True, text=True, timeout=60)
            said = result.stderr
            if result.returncode != 1 or os.path.exists(ran):
                problems.append("with %s as %s the launcher ended with %d and the program %s"
                                % (case, library, result.returncode, "ran" if os.path.exists(ran) else "did not run"))
            if "video player library (libmpv)" not in said or library not in said:
                problems.append("with %s as %s the launcher said %r" % (case, library, said))

        # With the library in order the program starts, with the launcher's arguments unchanged,
        # also when the launcher is reached through a link from another folder.
        link = os.path.join(folder, "bin", "vistrel")
        os.makedirs(os.path.dirname(link))
        os.symlink(launcher, link)
        result = subprocess.run([link, "two words", "--option"], env=environment, capture_output=True,
                                text=True, timeout=60)
        arguments = open(ran).read() if os.path.exists(ran) else None
        if result.returncode != 7 or arguments != "two words\n--option\n":
            problems.append("with the library in order the launcher ended with %d, the program got %r: %s"
                            % (result.returncode, arguments, result.stderr))
        if os.path.exists(ran):
            os.remove(ran)

        # Started from a desktop's menu, the same words come in a box.
        with DesktopSession("launcher") as desktop:
            desktop.start_program([launcher], {"LD_LIBRARY_PATH": empty})
            try:
                box = wait_until(lambda: desktop.x_windows("Vistrel Error"), 30, "the launcher's message box")[0]
                desktop.xdotool("windowactivate", "--sync", box)
                desktop.xdotool("key", "Return")
                status = desktop.wait_for_program_exit(30)
                if status != 1 or os.path.exists(ran):
                    problems.append("after its box the launcher ended with %d" % status)
            except TestFailure as failure:
                problems.append("on a desktop: %s\n%s" % (failure, desktop.program_output()))

        if problems:
            raise TestFailure("\n".join(problems))


if __name__ == "__main__":
    sys.exit(run_test(lambda: test(os.path.abspath(sys.argv[1]))))
