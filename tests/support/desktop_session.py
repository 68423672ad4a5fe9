"""A desktop of its own for tests that run the program as a separate process.

A private X server (Xvfb on a free display), the openbox window manager and a session bus with
the accessibility bus, so that a test can see the program's windows and controls as a screen
reader does, and give input as a person does: the mouse and the keyboard through the X server
(xdotool). The program runs with fresh user folders and in a network namespace of its own, so
it cannot reach any other machine. Every process started here ends when the session ends.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))

ACCESSIBLE = "org.a11y.atspi.Accessible"
COMPONENT = "org.a11y.atspi.Component"
REGISTRY = ("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
# AT-SPI state bits.
STATE_FOCUSED = 12
STATE_SHOWING = 25


class TestFailure(Exception):
    pass


def wait_until(condition, timeout, what, interval=0.1):
    """Polls condition until it returns a true value and returns that value; fails after timeout
    seconds, naming what was awaited."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TestFailure("waited %.0f s in vain for %s" % (timeout, what))
        time.sleep(interval)


def stop_process(process, grace=5.0):
    """Ends a process started here, and its process group, first politely, then by force."""
    if process is None or process.poll() is not None:
        return
    try:
        os.killpg(process.pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    try:
        process.wait(grace)
    except subprocess.TimeoutExpired:
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        process.wait(grace)


class Node:
    """One accessible object seen in a snapshot of a window's tree."""

    def __init__(self, role, name, extents, states, depth):
        self.role = role
        self.name = name
        self.x, self.y, self.width, self.height = extents
        self.states = states
        self.depth = depth

    def showing(self):
        return self.states[0] & (1 << STATE_SHOWING) != 0

    def focused(self):
        return self.states[0] & (1 << STATE_FOCUSED) != 0

    def center(self):
        return self.x + self.width // 2, self.y + self.height // 2

    def __repr__(self):
        return "%s %r at %d,%d %dx%d" % (self.role, self.name, self.x, self.y, self.width, self.height)


def showing(nodes, role, name=None):
    """The nodes of that role (and name) that are shown on the screen."""
    return [node for node in nodes or [] if node.role == role and node.showing()
            and (name is None or node.name == name)]


def of_role(nodes, role):
    """The nodes of that role, also those scrolled out of sight."""
    return [node for node in nodes or [] if node.role == role]


def descendants(nodes, node):
    """The nodes below node in a snapshot (nodes come depth first)."""
    start = nodes.index(node) + 1
    end = start
    while end < len(nodes) and nodes[end].depth > node.depth:
        end += 1
    return nodes[start:end]


class Accessibility:
    """A client of the accessibility bus: the program's windows and controls by role and name."""

    def __init__(self, session_bus_address):
        session = Gio.DBusConnection.new_for_address_sync(
            session_bus_address,
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        address = self._call(session, ("org.a11y.Bus", "/org/a11y/bus"), "org.a11y.Bus", "GetAddress",
                             None, "(s)")[0]
        session.close_sync(None)
        self.bus = Gio.DBusConnection.new_for_address_sync(
            address,
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)

    @staticmethod
    def _call(bus, target, interface, method, arguments, reply):
        return bus.call_sync(target[0], target[1], interface, method, arguments, GLib.VariantType(reply),
                             Gio.DBusCallFlags.NONE, 5000, None).unpack()

    def _children(self, target):
        return self._call(self.bus, target, ACCESSIBLE, "GetChildren", None, "(a(so))")[0]

    def _name(self, target):
        return self._call(self.bus, target, "org.freedesktop.DBus.Properties", "Get",
                          GLib.Variant("(ss)", (ACCESSIBLE, "Name")), "(v)")[0]

    def windows(self, application_name):
        """The top-level windows of the running application of that name, as (name, handle)."""
        found = []
        for application in self._children(REGISTRY):
            try:
                if self._name(application) != application_name:
                    continue
                for window in self._children(application):
                    found.append((self._name(window), window))
            except GLib.Error:
                # An application that went away meanwhile.
                continue
        return found

    def wait_for(self, window, condition, timeout, what):
        """Takes snapshots of the window until condition(nodes) holds, and returns that snapshot."""
        return wait_until(lambda: (lambda nodes: nodes if nodes and condition(nodes) else None)(
            self.snapshot(window)), timeout, what)

    def snapshot(self, window):
        """Every object of a window's tree, depth first, as Nodes; None when the window went away."""
        nodes = []
        try:
            self._walk(window, 0, nodes)
        except GLib.Error:
            return None
        return nodes

    def _walk(self, target, depth, nodes):
        role = self._call(self.bus, target, ACCESSIBLE, "GetRoleName", None, "(s)")[0]
        states = self._call(self.bus, target, ACCESSIBLE, "GetState", None, "(au)")[0]
        try:
            extents = self._call(self.bus, target, COMPONENT, "GetExtents", GLib.Variant("(u)", (0,)),
                                 "((iiii))")[0]
        except GLib.Error:
            extents = (0, 0, 0, 0)
        nodes.append(Node(role, self._name(target), extents, states, depth))
        for child in self._children(target):
            self._walk(child, depth + 1, nodes)


class DesktopSession:
    """Xvfb, openbox and a session bus with accessibility, in a scratch folder of their own."""

    def __init__(self, name):
        self.folder = tempfile.mkdtemp(prefix="vistrel-%s-" % name)
        self.processes = []
        self.display = None
        self.bus_address = None
        self.program = None
        self.program_log = None

    def __enter__(self):
        try:
            self._start_display()
            self._start_bus()
            self._start_window_manager()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exception):
        self.close()
        return False

    def path(self, *parts):
        return os.path.join(self.folder, *parts)

    def _start(self, arguments, **options):
        process = subprocess.Popen(arguments, start_new_session=True, **options)
        self.processes.append(process)
        return process

    def _start_display(self):
        # Xvfb picks a free display itself and writes its number to the pipe.
        reader, writer = os.pipe()
        with open(self.path("xvfb.log"), "wb") as log:
            self._start(["Xvfb", "-displayfd", str(writer), "-screen", "0", "1280x1024x24",
                         "-nolisten", "tcp", "-noreset"], pass_fds=(writer,), stdout=log, stderr=log)
        os.close(writer)
        number = b""
        deadline = time.monotonic() + 30
        while not number.endswith(b"\n"):
            if time.monotonic() > deadline:
                raise TestFailure("Xvfb did not start")
            chunk = os.read(reader, 16)
            if not chunk:
                raise TestFailure("Xvfb ended at start: " + open(self.path("xvfb.log")).read())
            number += chunk
        os.close(reader)
        self.display = ":" + number.decode().strip()

    def _start_bus(self):
        runtime = self.path("runtime")
        os.makedirs(runtime, mode=0o700)
        # A socket file rather than an abstract one, so the program in its own network namespace
        # reaches the bus too; the accessibility bus then also lives in the runtime folder.
        address = "unix:path=" + self.path("runtime", "bus")
        with open(self.path("dbus.log"), "wb") as log:
            self._start(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + address],
                        env=self.environment(), stdout=log, stderr=log)
        wait_until(lambda: os.path.exists(self.path("runtime", "bus")), 30, "the session bus")
        self.bus_address = address

    def _start_window_manager(self):
        with open(self.path("openbox.log"), "wb") as log:
            self._start(["openbox", "--sm-disable", "--config-file", os.path.join(HERE, "openbox-rc.xml")],
                        env=self.environment(), stdout=log, stderr=log)

        def managed():
            result = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.environment(),
                                    capture_output=True, text=True)
            return "window id" in result.stdout

        wait_until(managed, 30, "the window manager")

    def environment(self, extra=None):
        """The environment of a program of this desktop: fresh user folders, this display and bus."""
        environment = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.path("home"),
            "XDG_RUNTIME_DIR": self.path("runtime"),
            "XDG_DATA_HOME": self.path("data"),
            "XDG_CONFIG_HOME": self.path("config"),
            "XDG_CACHE_HOME": self.path("cache"),
            "LANG": "C.UTF-8",
            "QT_QPA_PLATFORM": "xcb",
            # Qt offers its controls to the accessibility bus only when asked.
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
        }
        for name in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"):
            if name in os.environ:
                environment[name] = os.environ[name]
        if "ASAN_OPTIONS" in environment:
            # At exit the GL library unloads Mesa's software driver, whose blocks are then traced
            # to the suppressed GL library only by the slow unwinder.
            environment["ASAN_OPTIONS"] += ":fast_unwind_on_malloc=0"
        if self.display:
            environment["DISPLAY"] = self.display
        if self.bus_address:
            environment["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        if extra:
            environment.update(extra)
        return environment

    def start_program(self, arguments, extra_environment=None):
        """Starts the program without any network: in a network namespace of its own, where only
        a loopback interface exists and is down, so no address of any machine can be reached."""
        for folder in ("home", "data", "config", "cache"):
            os.makedirs(self.path(folder), exist_ok=True)
        self.program_log = self.path("program.log")
        with open(self.program_log, "wb") as log:
            self.program = self._start(["unshare", "--net", "--map-current-user"] + list(arguments),
                                       env=self.environment(extra_environment), stdout=log, stderr=log)
        return self.program

    def program_output(self):
        with open(self.program_log, "r", errors="replace") as log:
            return log.read()

    def wait_for_program_exit(self, timeout):
        try:
            return self.program.wait(timeout)
        except subprocess.TimeoutExpired:
            raise TestFailure("the program did not end within %d s" % timeout)

    def accessibility(self):
        return Accessibility(self.bus_address)

    def main_window(self, accessibility, timeout=60):
        """The program's main window ("Vistrel") once it is on the accessibility bus and mapped
        on the screen; fails at once when the program ends meanwhile."""

        def found():
            if self.program.poll() is not None:
                raise TestFailure("the program ended at start with exit status %d:\n%s"
                                  % (self.program.returncode, self.program_output()))
            windows = [handle for name, handle in accessibility.windows("Vistrel") if name == "Vistrel"]
            shown = self.x_windows("Vistrel")
            return windows[0] if len(windows) == 1 and len(shown) == 1 and self.painted(shown[0]) else None

        try:
            return wait_until(found, timeout, "the main window, mapped and drawn")
        except TestFailure as failure:
            raise TestFailure("%s; the program said:\n%s" % (failure, self.program_output()))

    def painted(self, window):
        """True once the X window shows more than one colour, that is, once it has been drawn."""
        result = subprocess.run(["import", "-window", str(window), "-colorspace", "Gray", "-format",
                                 "%[fx:standard_deviation]", "info:"], env=self.environment(),
                                capture_output=True, text=True, timeout=30)
        try:
            return float(result.stdout) > 0.02
        except ValueError:
            return False

    def close_main_window(self, timeout=60):
        """Asks the window manager to close the main window, as Alt+F4 or the title bar's close
        button does, and returns the program's exit status."""
        window = self.x_windows("Vistrel")[0]
        self.xdotool("windowactivate", "--sync", window)
        self.xdotool("key", "alt+F4")
        return self.wait_for_program_exit(timeout)

    def xdotool(self, *arguments):
        subprocess.run(["xdotool"] + [str(argument) for argument in arguments], env=self.environment(),
                       check=True, timeout=30)

    def click(self, node):
        x, y = node.center()
        self.xdotool("mousemove", "--sync", x, y, "click", "1")

    def x_windows(self, name):
        """Ids of the mapped X windows whose title is exactly name."""
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % name],
                                env=self.environment(), capture_output=True, text=True, timeout=30)
        return [int(line) for line in result.stdout.split()]

    def x_property(self, window, name):
        result = subprocess.run(["xprop", "-id", str(window), name], env=self.environment(),
                                capture_output=True, text=True, timeout=30)
        return result.stdout.strip()

    def close(self):
        stop_process(self.program)
        for process in reversed(self.processes):
            stop_process(process)
        if os.environ.get("VISTREL_KEEP_TEST_FOLDERS"):
            print("kept", self.folder)
        else:
            shutil.rmtree(self.folder, ignore_errors=True)


def network_namespace_available():
    return subprocess.run(["unshare", "--net", "--map-current-user", "true"], capture_output=True).returncode == 0


def run_test(test, needs_network_namespace=True):
    """Runs test() and turns its outcome into the exit status that ctest reads."""
    # ctest ends a test that runs too long; the sessions' processes must end with it.
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit("FAILED: ended from outside"))
    if needs_network_namespace and not network_namespace_available():
        print("FAILED: this machine cannot give the program a network namespace of its own "
              "(unshare --net --map-current-user), so the test cannot keep it off the network")
        return 1
    try:
        test()
    except TestFailure as failure:
        print("FAILED:", failure)
        return 1
    print("passed")
    return 0
