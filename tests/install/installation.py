"""Installs the built program as a user or a packager does, into a scratch folder."""

import configparser
import os
import re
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


def exec_arguments(entry):
    """The command of a desktop entry's Exec key as a list: the value's own escapes undone, then
    split at spaces outside double quotes, where a backslash escapes one of " ` $ \\."""
    escapes = {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}
    value = re.sub(r"\\(.)", lambda match: escapes.get(match.group(1), match.group(0)), entry["Exec"])
    arguments, current, quoted, index = [], None, False, 0
    while index < len(value):
        character = value[index]
        if quoted and character == "\\" and index + 1 < len(value) and value[index + 1] in '"`$\\':
            index += 1
            character = value[index]
        elif character == '"':
            quoted = not quoted
            current = current or ""
            index += 1
            continue
        elif character == " " and not quoted:
            if current is not None:
                arguments.append(current)
            current = None
            index += 1
            continue
        current = (current or "") + character
        index += 1
    if quoted:
        raise TestFailure("the desktop entry's Exec has an unclosed quote: " + entry["Exec"])
    if current is not None:
        arguments.append(current)
    return arguments


def launch_command(entry, files=()):
    """The command a desktop runs for the entry with these files: %F stands for all of them."""
    command = []
    for argument in exec_arguments(entry):
        if argument == "%F":
            command.extend(files)
        else:
            command.append(argument)
    return command
