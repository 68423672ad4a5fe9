"""The desktop entry, the AppStream metadata and the icon that cmake --install puts in place.

Usage: desktop_files_test.py <build folder> <program version>

Both files must pass their desktop's validators without a complaint, the entry must start the
launcher of this very install, and the metadata must describe this version.
"""

import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

from desktop_session import TestFailure, run_test
from installation import APP_ID, desktop_entry, exec_arguments, install

PLAYLIST_TYPES = ["audio/x-mpegurl", "audio/mpegurl", "application/vnd.apple.mpegurl", "application/x-mpegurl"]


def validate(command):
    result = subprocess.run(command, capture_output=True, text=True, timeout=60)
    return result.returncode, (result.stdout + result.stderr).strip()


def test(build_folder, version):
    with tempfile.TemporaryDirectory(prefix="vistrel-desktop-files-") as folder:
        # A home folder with a space and a dollar sign, which the entry's command must quote.
        prefix = os.path.join(folder, "home", "a $user", ".local")
        root = install(build_folder, prefix)
        problems = []

        entry_path, entry = desktop_entry(root)
        status, output = validate(["desktop-file-validate", entry_path])
        # desktop-file-validate reports warnings and hints with exit status 0; none is accepted.
        if status != 0 or output:
            problems.append("desktop-file-validate (status %d):\n%s" % (status, output))
        launcher = os.path.join(prefix, "bin", "vistrel")
        # Files opened from a file manager come after the launcher.
        if exec_arguments(entry) != [launcher, "%F"]:
            problems.append("the desktop entry starts %r, not the installed launcher %r with the files"
                            % (entry.get("Exec"), launcher))
        mime_types = entry.get("MimeType", "").split(";")
        for mime_type in PLAYLIST_TYPES:
            if mime_type not in mime_types:
                problems.append("the desktop entry does not declare %s" % mime_type)
        icon = os.path.join(root, "share", "icons", "hicolor", "scalable", "apps", entry.get("Icon", "") + ".svg")
        if not os.path.isfile(icon):
            problems.append("the desktop entry's icon %r is not installed" % entry.get("Icon"))

        metainfo_path = os.path.join(root, "share", "metainfo", APP_ID + ".metainfo.xml")
        status, output = validate(["appstreamcli", "validate", "--no-net", metainfo_path])
        if status != 0:
            problems.append("appstreamcli validate (status %d):\n%s" % (status, output))
        metainfo = ElementTree.parse(metainfo_path).getroot()
        if metainfo.findtext("id") != APP_ID:
            problems.append("the metadata's id is %r" % metainfo.findtext("id"))
        if metainfo.findtext("launchable") != os.path.basename(entry_path):
            problems.append("the metadata launches %r, but the desktop entry is %r"
                            % (metainfo.findtext("launchable"), os.path.basename(entry_path)))
        releases = [release.get("version") for release in metainfo.iter("release")]
        if not releases or releases[0] != version:
            problems.append("the newest release in the metadata is %r, the program is %s" % (releases[:1], version))

        if problems:
            raise TestFailure("\n".join(problems))


if __name__ == "__main__":
    sys.exit(run_test(lambda: test(os.path.abspath(sys.argv[1]), sys.argv[2]), needs_network_namespace=False))
