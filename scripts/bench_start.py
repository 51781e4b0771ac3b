#!/usr/bin/python3
"""The three programs side by side with a bare Qt window and the desktop's own
dialogs, each on a private X screen of the device's size (600x800) with a window
manager:

  start    time from start until the program answers a tap (or a key) with its
           content, and its peak resident memory; for the Qt programs also the
           time to their first picture; interleaved runs, medians
  idle     wakeups (context switches of all threads) from 35 s to 65 s after start
  instr    instructions from start to answer (callgrind, offscreen)
  rows     a menu of 100,000 rows with and without icons, start to answer

"Answers" is honest in the strong sense: the program must have its content up and
react to it. A tapper taps the place where the content will be (a row, the Exit
key, the viewer's close button) every few milliseconds from the moment the
program is started, or types Down and Return for the dialogs that take keys; the
time ends when the program has answered and ended. Taps that arrive before the
window is there go nowhere.

Run by scripts/bench.sh inside a PID namespace of its own, so that it may end
what it started. Usage: bench_start.py BUILD_DIR [start|idle|instr|rows]...
"""
import array
import fcntl
import os
import resource
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import termios
import time

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
STEPS = sys.argv[2:] or ["start", "idle", "instr", "rows"]
SIZE = (600, 800)
ROUNDS = int(os.environ.get("VORN_BENCH_ROUNDS", "11"))
IDLE_SECONDS = int(os.environ.get("VORN_BENCH_IDLE", "30"))
IDLE_FROM = int(os.environ.get("VORN_BENCH_IDLE_FROM", "35"))

# The menu of the device's start-up loop, and its rows as the peers show them.
MENU_ARGS = subprocess.run([os.path.join(os.path.dirname(os.path.abspath(__file__)), "menu-arguments.sh")],
                           capture_output=True, check=True, text=True).stdout.splitlines()
PEER_ROWS = [a.split(":")[0] for a in MENU_ARGS if not a.startswith("-")]
BARE_ROWS = [row.replace("_", " ") for row in PEER_ROWS]


def binary(*parts):
    return os.path.join(BUILD, *parts)


class Screen:
    """Xvfb with openbox; the display number comes from Xvfb itself."""

    def __init__(self):
        read, write = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-nolisten", "tcp", "-noreset", "-screen", "0",
             "%dx%dx24" % SIZE], pass_fds=[write], stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                break
            number += chunk
        os.close(read)
        self.display = ":" + number.decode().strip()
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env(),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(200):
            if b"window id" in self.client(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]):
                break
            time.sleep(0.05)

    def env(self, extra=None):
        env = dict(os.environ)
        env.update({"DISPLAY": self.display, "QT_QPA_PLATFORM": "xcb", "NO_AT_BRIDGE": "1",
                    "GSETTINGS_BACKEND": "memory", "LC_ALL": "C.UTF-8"})
        env.pop("WAYLAND_DISPLAY", None)
        env.pop("QT_XCB_GL_INTEGRATION", None)
        env.update(extra or {})
        return env

    def client(self, argv):
        try:
            return subprocess.run(argv, env=self.env(), capture_output=True, timeout=30).stdout
        except subprocess.TimeoutExpired:
            return b""

    def points(self, tool, args=()):
        path = binary("tools", tool)
        if not os.path.exists(path):
            sys.exit("bench: %s is not built" % path)
        points = {}
        for line in self.client([path] + list(args)).decode().splitlines():
            fields = line.split("\t")
            if len(fields) == 3:
                points[fields[0]] = (int(fields[1]), int(fields[2]))
        return points

    def close(self):
        for p in (self.wm, self.server):
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()


class Variant:
    def __init__(self, name, argv, env=None, tap=None, keys=False, cwd=None, ours=False):
        self.name, self.argv, self.extra_env, self.tap, self.keys = name, argv, env or {}, tap, keys
        self.cwd = cwd
        # Ours (the programs and the bare window) say when they drew their first picture.
        self.ours = ours


def variants(screen, work):
    menu = screen.points("tappoints-menu", MENU_ARGS)
    terminal = screen.points("tappoints-terminal")
    viewer = screen.points("tappoints-viewer")
    bare = [binary("bench", "vorn-barewindow")] + BARE_ROWS
    # The bare list's first row lies at its top edge.
    bare_row = (SIZE[0] // 2, 10)
    return [
        Variant("bare Qt window, no GL", bare, {"QT_XCB_GL_INTEGRATION": "none"}, bare_row, ours=True),
        Variant("bare Qt window, GL", bare, {}, bare_row, ours=True),
        Variant("vornmenu", [binary("menu", "vornmenu")] + MENU_ARGS, {}, menu["row:Reading"], ours=True),
        Variant("vnterminal", [binary("terminal", "vnterminal")], {}, terminal["key:Exit"], cwd=work,
                ours=True),
        # The first tap shows the bar, the next one lands on its close button.
        Variant("vornmessage", [binary("message", "vornmessage"), "A", "short", "message"], {},
                viewer["pushButtonClose"], ours=True),
        Variant("yad --list", ["yad", "--list", "--column=Item"] + PEER_ROWS, keys=True),
        Variant("zenity --list", ["zenity", "--list", "--column=Item"] + PEER_ROWS, keys=True),
        Variant("kdialog --menu", ["kdialog", "--menu", "Choose", "1", PEER_ROWS[0], "2", PEER_ROWS[1],
                                   "3", PEER_ROWS[2]], keys=True),
        Variant("xterm", ["xterm", "-e", "sh", "-c", "read line"], keys=True),
    ]


def tapper(screen, variant, delay_ms):
    if variant.keys:
        argv = ["xdotool", "key", "--repeat", "1000000", "--delay", str(delay_ms), "Down", "Return"]
    else:
        x, y = variant.tap
        argv = ["xdotool", "mousemove", str(x), str(y), "click", "--repeat", "1000000",
                "--delay", str(delay_ms), "1"]
    return subprocess.Popen(argv, env=screen.env(), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)


def preload_library():
    library = binary("tests", "support", "libvornremotecontrol.so")
    if not os.path.exists(library):
        sys.exit("bench: %s is not built" % library)
    return library


def answer_run(screen, variant, prefix=(), delay_ms=3, timeout=600):
    """Seconds from start to the answer, peak resident KiB, the answer, the
    processor seconds the program used (which the other programs on a busy
    machine disturb much less than the time), and for our own programs the seconds
    from start to the first picture (the library the tests preload says when)."""
    out = tempfile.TemporaryFile()
    extra = dict(variant.extra_env)
    picture = None
    if variant.ours:
        picture = tempfile.NamedTemporaryFile(delete=False)
        picture.close()
        extra["VORN_FIRST_PICTURE"] = picture.name
        extra["LD_PRELOAD"] = ":".join(p for p in (os.environ.get("LD_PRELOAD"), preload_library()) if p)
    start = time.monotonic()
    child = subprocess.Popen(list(prefix) + variant.argv, env=screen.env(extra),
                             stdout=out, stderr=subprocess.DEVNULL, cwd=variant.cwd)
    taps = tapper(screen, variant, delay_ms)
    deadline = start + timeout
    status = None
    while status is None:
        pid, code, usage = os.wait4(child.pid, os.WNOHANG)
        if pid == child.pid:
            status = (time.monotonic() - start, usage.ru_maxrss, usage.ru_utime + usage.ru_stime)
            child.returncode = code
            break
        if time.monotonic() > deadline:
            child.kill()
            child.wait()
            status = (float("nan"), 0, float("nan"))
            break
        time.sleep(0.0005)
    taps.kill()
    taps.wait()
    out.seek(0)
    first = float("nan")
    if picture:
        with open(picture.name) as moment:
            text = moment.read().strip()
        os.unlink(picture.name)
        if text:
            first = float(text) - start
    return status[0], status[1], out.read(), status[2], first


def ratio(value, base):
    return value / base if base else float("nan")


def step_start(screen, work):
    vs = variants(screen, work)
    available = [v for v in vs if shutil.which(v.argv[0]) or os.path.exists(v.argv[0])]
    times = {v.name: [] for v in available}
    cpu = {v.name: [] for v in available}
    memory = {v.name: [] for v in available}
    pictures = {v.name: [] for v in available}
    answers = {}
    for round_ in range(ROUNDS):
        # A different order every round, so that no program always follows the same one.
        shift = round_ % len(available)
        for v in available[shift:] + available[:shift]:
            seconds, rss, answer, used, first = answer_run(screen, v)
            times[v.name].append(seconds)
            pictures[v.name].append(first)
            cpu[v.name].append(used)
            memory[v.name].append(rss)
            answers[v.name] = answer
    med = lambda table, v: statistics.median(table[v.name])
    bare, bare_gl = available[0], available[1]
    print("time to answer, processor time and peak resident memory, medians of %d interleaved runs;"
          % ROUNDS)
    print("ratios against the bare Qt window without GL (x bare) and with GL (x GL)")
    print("%-22s %7s %6s %6s  %7s %6s %6s  %6s %6s %6s  %s" % (
        "program", "answer", "x bare", "x GL", "cpu s", "x bare", "x GL", "MiB", "x bare", "x GL",
        "answered"))
    for v in available:
        row = [v.name]
        for table, scale in ((times, 1), (cpu, 1), (memory, 1 / 1024)):
            value = med(table, v)
            row += [value * scale, ratio(value, med(table, bare)), ratio(value, med(table, bare_gl))]
        row.append(answers[v.name][:16].decode("latin-1"))
        print("%-22s %7.3f %6.2f %6.2f  %7.3f %6.2f %6.2f  %6.1f %6.2f %6.2f  %r" % tuple(row))
    print("time to the first picture, our programs and the bare window (each with the library the "
          "tests preload, which says when), medians of the same runs")
    print("%-22s %7s %6s %6s" % ("program", "picture", "x bare", "x GL"))
    # A run without a picture (none was drawn, or it was not said) is left out.
    for table in pictures.values():
        table[:] = [value for value in table if value == value] or [float("nan")]
    for v in available:
        if v.ours:
            value = med(pictures, v)
            print("%-22s %7.3f %6.2f %6.2f" % (v.name, value, ratio(value, med(pictures, bare)),
                                              ratio(value, med(pictures, bare_gl))))
    print("goals: vornmenu and vnterminal to their first picture within 1.10 x the bare window without GL; "
          "to their answer, vornmessage too, within 1.10 x; memory within 1.10 x")
    for v in available:
        if v.name.startswith(("vorn", "vnterminal")):
            r = ratio(med(times, v), med(times, bare))
            line = "  %-12s answer %.2f x the bare window: %s" % (v.name, r, "met" if r <= 1.10 else "MISSED")
            if v.name in ("vornmenu", "vnterminal"):
                p = ratio(med(pictures, v), med(pictures, bare))
                line += "; first picture %.2f x: %s" % (p, "met" if p <= 1.10 else "MISSED")
            print(line)


def context_switches(pid):
    """Context switches so far of each thread of the process, by thread id."""
    counts = {}
    tasks = "/proc/%d/task" % pid
    try:
        threads = os.listdir(tasks)
    except FileNotFoundError:
        return None
    for thread in threads:
        try:
            with open("%s/%s/status" % (tasks, thread)) as status:
                counts[thread] = sum(int(line.split(":")[1]) for line in status
                                     if line.startswith(("voluntary_ctxt_switches",
                                                         "nonvoluntary_ctxt_switches")))
        except FileNotFoundError:
            pass
    return counts


def wakeups(before, after):
    """Context switches between two readings. A thread that began in between counts
    whole; one that ended took its count with it, and counts as the one switch it
    made at least, its end."""
    if before is None or after is None:
        return "ended"
    return (sum(count - before.get(thread, 0) for thread, count in after.items())
            + sum(1 for thread in before if thread not in after))


def step_idle(work):
    # Each on a screen of its own, all over the same time: from IDLE_FROM seconds
    # after its start (past the start-up and what the toolkit does once, some 30 s
    # in) for IDLE_SECONDS.
    probe = Screen()
    vs = variants(probe, work)
    probe.close()
    idle_menu = [a if not a.startswith("-autoselectafter") else "-autoselectafter=600" for a in MENU_ARGS]
    running = []
    for v in vs:
        if not (shutil.which(v.argv[0]) or os.path.exists(v.argv[0])):
            continue
        argv = [v.argv[0]] + idle_menu if v.name == "vornmenu" else v.argv
        extra = dict(v.extra_env)
        if v.name == "vornmenu":
            extra["vornmenuSleepAfter"] = "600000"
        screen = Screen()
        started = time.monotonic()
        child = subprocess.Popen(argv, env=screen.env(extra), stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL, cwd=v.cwd)
        running.append((v, screen, child, started))
    before, after = {}, {}
    for at, readings in ((IDLE_FROM, before), (IDLE_FROM + IDLE_SECONDS, after)):
        for v, screen, child, started in sorted(running, key=lambda r: r[3]):
            time.sleep(max(0.0, started + at - time.monotonic()))
            readings[v.name] = context_switches(child.pid)
    print("wakeups (context switches, all threads, an ended thread as one) from %d s to %d s after "
          "start; the chooser with its sleep and auto-selection timers armed; goal: 0"
          % (IDLE_FROM, IDLE_FROM + IDLE_SECONDS))
    for v, screen, child, started in running:
        print("%-24s %8s" % (v.name, wakeups(before[v.name], after[v.name])))
        child.kill()
        child.wait()
        screen.close()


def callgrind_total(path):
    with open(path) as data:
        for line in data:
            if line.startswith(("summary:", "totals:")):
                return int(line.split()[1])
    return 0


def offscreen_env(remote):
    """The environment of a program on the offscreen platform, driven through the
    library the tests preload (tests/platform/remotecontrol.cpp)."""
    env = dict(os.environ)
    env.update({"QT_QPA_PLATFORM": "offscreen", "NO_AT_BRIDGE": "1", "GSETTINGS_BACKEND": "memory",
                "LC_ALL": "C.UTF-8", "VORN_REMOTE": remote})
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    library = binary("tests", "support", "libvornremotecontrol.so")
    if not os.path.exists(library):
        sys.exit("bench: %s is not built" % library)
    env["LD_PRELOAD"] = ":".join(p for p in (env.get("LD_PRELOAD"), library) if p)
    return env


def offscreen_points(tool, args=()):
    path = binary("tools", tool)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LC_ALL="C.UTF-8")
    out = subprocess.run([path] + list(args), env=env, capture_output=True, timeout=120).stdout
    points = {}
    for line in out.decode().splitlines():
        fields = line.split("\t")
        if len(fields) == 3:
            points[fields[0]] = (int(fields[1]), int(fields[2]))
    return points


def callgrind_offscreen(argv, tap, cwd, timeout=600):
    """Instructions from start to answer of one program on the offscreen platform,
    which a tap every 50 ms at its answer's place makes answer."""
    with tempfile.TemporaryDirectory() as scratch:
        remote = os.path.join(scratch, "remote")
        os.mkfifo(remote)
        # Read and write: opening never waits for the program, and it never sees an end.
        fifo = os.open(remote, os.O_RDWR | os.O_NONBLOCK)
        out = os.path.join(scratch, "callgrind.out")
        child = subprocess.Popen(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out] + argv,
                                 env=offscreen_env(remote), cwd=cwd, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + timeout
        pending = array.array("i", [0])
        try:
            while child.poll() is None and time.monotonic() < deadline:
                # A tap only once the program has read the last one: taps queued
                # while it starts would all be handled at once, each costing its
                # hit test, and the count would tell the queue's length.
                fcntl.ioctl(fifo, termios.FIONREAD, pending)
                if pending[0] == 0:
                    os.write(fifo, b"tap %d %d\n" % tap)
                time.sleep(0.05)
        finally:
            if child.poll() is None:
                child.kill()
            child.wait()
            os.close(fifo)
        return callgrind_total(out) if os.path.exists(out) else 0


def step_instr(screen, work):
    if not shutil.which("valgrind"):
        print("valgrind is not installed")
        return
    menu = offscreen_points("tappoints-menu", MENU_ARGS)
    terminal = offscreen_points("tappoints-terminal")
    # The bare list's first row lies at its top edge; the offscreen screen is 800 wide.
    cases = [("bare QListWidget", [binary("bench", "vorn-barewindow")] + BARE_ROWS, (400, 10)),
             ("vornmenu", [binary("menu", "vornmenu")] + MENU_ARGS, menu.get("row:Reading")),
             ("vnterminal", [binary("terminal", "vnterminal")], terminal.get("key:Exit"))]
    counts = {}
    for name, argv, tap in cases:
        counts[name] = callgrind_offscreen(argv, tap, work) if tap else 0
    base = counts[cases[0][0]]
    print("instructions from start to answer (callgrind, whole process, offscreen)")
    print("%-24s %14s %8s" % ("program", "instructions", "x bare"))
    for name, argv, tap in cases:
        print("%-24s %14d %8.2f" % (name, counts[name], ratio(counts[name], base)))
    for name in ("vornmenu", "vnterminal"):
        r = ratio(counts[name], base)
        print("goal: %s within 1.20 x the bare list with the same rows: %.2f x, %s"
              % (name, r, "met" if r <= 1.20 else "MISSED"))


def step_rows(screen, work):
    # 100,000 arguments need more room than the default stack limit gives them.
    soft, hard = resource.getrlimit(resource.RLIMIT_STACK)
    want = 256 * 1024 * 1024
    if soft != resource.RLIM_INFINITY and soft < want:
        resource.setrlimit(resource.RLIMIT_STACK, (want if hard == resource.RLIM_INFINITY or hard >= want
                                                   else hard, hard))
    icons = ["book.png", "check.png", "gear.png", "rocket.png", "usb.png", "moon.png"]
    plain = ["Row_%d" % i for i in range(100000)]
    with_icons = ["Row_%d:%s" % (i, icons[i % len(icons)]) for i in range(100000)]
    menu = binary("menu", "vornmenu")
    row = screen.points("tappoints-menu", ["Row_0"])["row:Row 0"]
    cases = [Variant("100,000 rows, no icons", [menu] + plain, tap=row),
             Variant("100,000 rows, icons", [menu] + with_icons, tap=row)]
    times = {c.name: [] for c in cases}
    memory = {c.name: [] for c in cases}
    answers = {}
    for round_ in range(min(ROUNDS, max(3, ROUNDS // 3))):
        order = cases if round_ % 2 == 0 else cases[::-1]
        for c in order:
            seconds, rss, answer, used, _ = answer_run(screen, c, delay_ms=5)
            times[c.name].append(seconds)
            memory[c.name].append(rss)
            answers[c.name] = answer
    base_t = statistics.median(times[cases[0].name])
    base_m = statistics.median(memory[cases[0].name])
    print("a menu of 100,000 rows, start to answer, medians of interleaved runs")
    print("%-24s %8s %8s %8s %8s  %s" % ("menu", "seconds", "ratio", "MiB", "ratio", "answer"))
    for c in cases:
        t = statistics.median(times[c.name])
        m = statistics.median(memory[c.name])
        print("%-24s %8.3f %8.2f %8.1f %8.2f  %r" % (c.name, t, ratio(t, base_t), m / 1024,
                                                    ratio(m, base_m), answers[c.name].decode()))
    print("goal: icons within 1.2 x no icons, in time and memory")


def main():
    work = tempfile.mkdtemp(prefix="vorn-bench-")
    titles = {"start": "Start", "idle": "Idle", "instr": "Instructions", "rows": "Large menu"}
    for step in STEPS:
        print("\n== %s" % titles.get(step, step), flush=True)
        if step == "idle":
            step_idle(work)
        else:
            screen = Screen()
            try:
                {"start": step_start, "instr": step_instr, "rows": step_rows}[step](screen, work)
            finally:
                screen.close()
        sys.stdout.flush()
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    main()
