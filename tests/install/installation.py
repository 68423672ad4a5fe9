"""Installs the built program as a user or a packager does, into a scratch folder."""

import configparser
import os
import subprocess

from desktop_session import TestFailure

APP_ID = "org.vistrel.Vistrel"


def install(build_folder, prefix, destdir=None):
    """cmake --install with that prefix, staged under destdir when given; returns the folder in
    which the prefix's files now lie."""
    environment = dict(os.environ)
    environment.pop("DESTDIR", None)
    if destdir:
        environment["DESTDIR"] = destdir
    result = subprocess.run(["cmake", "--install", build_folder, "--prefix", prefix], env=environment,
                            capture_output=True, text=True, timeout=120)
    if result.returncode != 0:
        raise TestFailure("cmake --install failed:\n" + result.stdout + result.stderr)
    return destdir + prefix if destdir else prefix


def desktop_entry(root):
    """The installed desktop entry's path and its [Desktop Entry] keys."""
    path = os.path.join(root, "share", "applications", APP_ID + ".desktop")
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    if not parser.read(path, encoding="utf-8"):
        raise TestFailure("no desktop entry at " + path)
    return path, dict(parser["Desktop Entry"])
