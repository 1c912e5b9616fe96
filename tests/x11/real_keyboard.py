#!/usr/bin/env python3
"""The program on a real X server (Xvfb, keyboard auto-repeat on), driven with xdotool as a user's keyboard drives it.

Run by CTest as `x11_real_keyboard`: real_keyboard.py <build dir>. A scratch home stands for a new user's. In order:
  1. The desktop start without a database: the first-start dialog comes up and Enter on its focused button creates
     the database; its whole path is remembered, so a start from another folder and evrimo-export find it.
     Alt alone reaches the main window's menu bar, whose first item is then drawn highlighted; on registration
     «Добавить в список» bears the program's focus mark (a dotted frame) as the screen opens, and Tab moves it onto
     «Найти в списке». Both are read from the pixels of the screen (Xvfb keeps it in a file): they change on the
     item or the two buttons and nowhere else.
  2. Enter held on «Дальше» of registration, with the machine busy: the subject is registered and test selection
     stays (no test starts).
  3. Enter held in test selection, then «1» held on the test screen, with the machine busy: the test starts and
     exactly one question is answered. The test chosen has 30 questions: 28 more single presses leave it one short
     of its end (nothing stored), and one more press ends it (the run is stored): so every press counted, and the
     held ones once.
  4. The test screen with QT_SCALE_FACTOR=1.5 on 1366×768 (larger than the screen at that scale) lies within it.
The machine is kept busy by a few processes that spin for a bounded time, started and ended by this script.
"""
import os
import shutil
import signal
import sqlite3
import struct
import subprocess
import sys
import tempfile
import time

BUILD = os.path.abspath(sys.argv[1])
EVRIMO = os.path.join(BUILD, "src", "evrimo")
EXPORT = os.path.join(BUILD, "tools", "export", "evrimo-export")
HOLD_S = 1.5            # how long a key is held
AR_DELAY_MS = 250       # the X server's delay before a held key repeats
AR_INTERVAL_MS = 30     # and the time between repeats
BUSY_PROCESSES = 4      # spinning processes while a key is held: more than the cores
failures = []


def check(condition, what):
    print(("ok    " if condition else "FAIL  ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


def start_xvfb(width, height, fbdir):
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "%dx%dx24" % (width, height),
                             "-fbdir", fbdir, "-nolisten", "tcp", "r", "-ardelay", str(AR_DELAY_MS), "-arinterval",
                             str(AR_INTERVAL_MS)], pass_fds=(write_fd,), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    os.close(write_fd)
    display = b""
    while not display.endswith(b"\n"):
        chunk = os.read(read_fd, 16)
        if not chunk:
            raise SystemExit("Xvfb did not start")
        display += chunk
    os.close(read_fd)
    return xvfb, ":" + display.decode().strip()


class Session:
    """One X server and one scratch home; the programs it starts are ended by their ids."""

    def __init__(self, home, width=1366, height=768):
        self.fbdir = tempfile.mkdtemp(dir=home)
        self.xvfb, self.display = start_xvfb(width, height, self.fbdir)
        self.home = home
        self.programs = []

    def env(self, **extra):
        env = {k: v for k, v in os.environ.items() if not k.startswith(("XDG_", "QT_"))}
        env.update(HOME=self.home, DISPLAY=self.display, QT_QPA_PLATFORM="xcb", LC_ALL="C.UTF-8")
        env.update(extra)
        return env

    def xdotool(self, *args, timeout=30):
        r = subprocess.run(["xdotool", *args], env=self.env(), capture_output=True, text=True, timeout=timeout)
        return r.stdout.strip() if r.returncode == 0 else None

    def start(self, args, cwd, **extra):
        p = subprocess.Popen([EVRIMO, *args], cwd=cwd, env=self.env(**extra), stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, text=True)
        self.programs.append(p)
        return p

    def window(self, title, timeout=30):
        """The id of the visible window with exactly this title, waiting for it to come."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            pattern = "".join("\\" + c if c in "()[]{}.*+?^$|\\" else c for c in title)
            ids = self.xdotool("search", "--onlyvisible", "--name", "^" + pattern + "$")
            if ids:
                return ids.split()[-1]
            time.sleep(0.2)
        return None

    def press_until(self, title, key, tries=3):
        """Presses `key` until the window `title` comes (a press can reach a window before it takes keys)."""
        for _ in range(tries):
            time.sleep(0.5)
            self.xdotool("key", key)
            wid = self.window(title, timeout=5)
            if wid:
                return wid
        return None

    def focus(self, wid):
        self.xdotool("windowfocus", "--sync", wid)
        time.sleep(0.3)

    def geometry(self, wid):
        out = self.xdotool("getwindowgeometry", "--shell", wid) or ""
        values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
        return {k: int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT") if k in values}

    def pixels(self, wid):
        """The pixels of window `wid` as rows of bytes and the bytes of a pixel, read from the screen Xvfb keeps in a
        file (XWD: a header of big-endian 32-bit fields, the colours, then the lines of pixels); None if the window
        is not wholly on the screen."""
        g = self.geometry(wid)
        if len(g) != 4:
            return None
        with open(os.path.join(self.fbdir, "Xvfb_screen0"), "rb") as f:
            fields = struct.unpack(">25I", f.read(100))
            header_size, screen_w, screen_h = fields[0], fields[4], fields[5]
            bits_per_pixel, bytes_per_line, ncolors = fields[11], fields[12], fields[19]
            data = f.read()
        start = header_size - 100 + 12 * ncolors
        size = bits_per_pixel // 8
        left, top, width, height = g["X"], g["Y"], g["WIDTH"], g["HEIGHT"]
        if left < 0 or top < 0 or left + width > screen_w or top + height > screen_h:
            return None
        rows = []
        for row in range(top, top + height):
            at = start + row * bytes_per_line + left * size
            rows.append(data[at:at + width * size])
        return rows, size

    def close(self):
        for p in self.programs:
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        self.xvfb.terminate()
        self.xvfb.wait()


def hold(session, key, busy=True):
    """Holds `key` for HOLD_S seconds while the machine is busy."""
    spinners = []
    if busy:
        spinners = [subprocess.Popen(["timeout", "10", sys.executable, "-c", "while True: pass"])
                    for _ in range(BUSY_PROCESSES)]
        time.sleep(0.3)
    session.xdotool("keydown", key)
    time.sleep(HOLD_S)
    session.xdotool("keyup", key)
    time.sleep(0.5)
    for s in spinners:
        s.terminate()
        s.wait()
    time.sleep(1.0)  # what the program still has queued is handled


def stored_runs(db):
    with sqlite3.connect("file:%s?mode=ro" % db, uri=True) as c:
        return c.execute("SELECT COUNT(*) FROM Runs").fetchone()[0]


def persons(db):
    with sqlite3.connect("file:%s?mode=ro" % db, uri=True) as c:
        return c.execute("SELECT COUNT(*) FROM Person").fetchone()[0]


def press(session, key, times):
    for _ in range(times):
        session.xdotool("key", "--delay", "120", key)
        time.sleep(0.12)


def changed_area(before, after):
    """The smallest rectangle (x0, y0, x1, y1) holding every pixel that differs between two captures, or None."""
    (rows_a, size), (rows_b, _) = before, after
    xs, ys = [], []
    for y, (a, b) in enumerate(zip(rows_a, rows_b)):
        if a != b:
            ys.append(y)
            xs += [x for x in range(len(a) // size) if a[x * size:(x + 1) * size] != b[x * size:(x + 1) * size]]
    return (min(xs), min(ys), max(xs) + 1, max(ys) + 1) if ys else None


def within(area, boxes):
    """Whether the rectangle `area` lies in the bounding box of `boxes` (x, y, width, height)."""
    x0 = min(b[0] for b in boxes)
    y0 = min(b[1] for b in boxes)
    x1 = max(b[0] + b[2] for b in boxes)
    y1 = max(b[1] + b[3] for b in boxes)
    return area is not None and area[0] >= x0 and area[1] >= y0 and area[2] <= x1 and area[3] <= y1


def frame_changed(before, after, box, inset=4):
    """The share of the pixels on the frame `inset` pixels inside `box` that differ between two captures: the
    program's focus mark is a dotted frame there, which the platform's own mark (on the button's edge) never is."""
    (rows_a, size), (rows_b, _) = before, after
    x, y, w, h = box
    left, top, right, bottom = x + inset, y + inset, x + w - 1 - inset, y + h - 1 - inset
    points = [(i, top) for i in range(left, right + 1)] + [(i, bottom) for i in range(left, right + 1)]
    points += [(left, j) for j in range(top + 1, bottom)] + [(right, j) for j in range(top + 1, bottom)]
    differ = sum(rows_a[j][i * size:(i + 1) * size] != rows_b[j][i * size:(i + 1) * size] for i, j in points)
    return differ / len(points)


def twips(*values):
    """Twips of the screens' layout in pixels of a 96 dpi display (Xvfb's)."""
    return tuple(round(v / 15) for v in values)


# The buttons of registration (the screen's layout, in twips) and the first item of the main window's menu bar.
CMD_ADD = twips(240, 240, 3000, 450)
CMD_FIND = twips(6600, 240, 3000, 450)
FIRST_MENU_ITEM = (0, 0, 110, 30)  # «Регистрация» and its margins


def before_and_after(s, wid, key, what):
    """Window `wid` as shown, twice, then after `key`; None unless the two first captures are alike (nothing in
    the window moves by itself, so what changes after the key is the key's doing)."""
    before = s.pixels(wid)
    time.sleep(0.3)
    still = s.pixels(wid)
    if not check(before is not None and still is not None and changed_area(before, still) is None,
                 "the window stands still on the screen before " + what):
        return None
    s.xdotool("key", key)
    time.sleep(0.8)
    after = s.pixels(wid)
    if not check(after is not None and len(after[0]) == len(before[0]) and len(after[0][0]) == len(before[0][0]),
                 "the window keeps its place and size after " + what):
        return None
    return before, after


def first_start_and_held_keys(home):
    s = Session(home)
    try:
        data = os.path.join(home, ".local", "share", "evrimo")
        db = os.path.join(data, "BDPsy.mdb")
        program = s.start(["--user-folder"], cwd=home)
        dialog = s.window("Эвримо: база данных")
        if not check(dialog is not None, "the first-start dialog comes up"):
            return
        s.focus(dialog)
        s.xdotool("key", "Return")
        main = s.window("Эвримо", timeout=30)
        check(os.path.isfile(db), "Enter on the focused «Создать новую базу данных» creates " + db)
        if not check(main is not None, "the main window comes after the choice"):
            return
        conf = os.path.join(home, ".config", "Evrimo", "Эвримо.conf")
        text = open(conf, encoding="utf-8").read() if os.path.exists(conf) else ""
        check("location=" + db in text, "the database is remembered with its whole path (%s)" % text.strip())

        # The tool, started from another folder, finds the same database.
        elsewhere = tempfile.mkdtemp(dir=home)
        out = os.path.join(elsewhere, "итоги.csv")
        r = subprocess.run([EXPORT, "--format", "csv", out], cwd=elsewhere, env=s.env(), capture_output=True,
                           text=True, timeout=120)
        check(r.returncode == 0, "evrimo-export from another folder finds the database (%s)" % r.stderr.strip())

        # Alt alone on the main window reaches the menu bar: its first item, «Регистрация», is highlighted.
        s.focus(main)
        shown = before_and_after(s, main, "alt", "Alt")
        if shown:
            changed = changed_area(*shown)
            check(changed is not None and within(changed, [FIRST_MENU_ITEM]),
                  "Alt highlights «Регистрация» on the menu bar, and nothing else changes (%s)" % (changed,))
        s.xdotool("key", "Escape")
        time.sleep(0.3)

        # Registration from the menu, a new subject typed in.
        s.xdotool("mousemove", "--window", main, "40", "12", "click", "1")
        reg = s.window("Укажите свои данные")
        if not check(reg is not None, "registration opens from the menu"):
            return
        s.focus(reg)
        # «Добавить в список» has the focus as the screen opens, and bears the mark without any Tab; Tab moves the
        # focus, and the mark, to «Найти в списке». Only the two buttons change.
        shown = before_and_after(s, reg, "Tab", "Tab")
        if shown:
            changed = changed_area(*shown)
            check(within(changed, [CMD_ADD, CMD_FIND]), "Tab changes only the two buttons (%s)" % (changed,))
            for box, what in ((CMD_FIND, "Tab marks «Найти в списке»"),
                              (CMD_ADD, "«Добавить в список», focused as the screen opens, was marked")):
                share = frame_changed(*shown, box)
                check(share >= 0.25, "%s (%.0f%% of the frame inside it changed)" % (what, 100 * share))
        s.xdotool("key", "shift+Tab")
        s.xdotool("mousemove", "--window", reg, "116", "31", "click", "1")  # «Добавить в список»
        time.sleep(0.5)
        for text, nxt in (("Держикнопкин", "Tab"), ("Иван", "Tab"), ("Петрович", None)):
            s.xdotool("type", "--delay", "60", text)
            if nxt:
                s.xdotool("key", nxt)
        time.sleep(0.5)
        # Enter held in the last field («Дальше»), the machine busy.
        hold(s, "Return")
        check(persons(db) == 1, "the held Enter registered one subject (%d)" % persons(db))
        vyb = s.window("Выбирите психологический тест", timeout=10)
        check(vyb is not None, "test selection is open")
        check(s.window("Отвечайте на вопросы, не задумываясь надолго (ответ должен быть интуитивным)",
                       timeout=2) is None, "the held Enter started no test")
        if vyb is None:
            return
        # The test of 30 questions (the tenth line), Enter held on it: its instruction, and nothing further; Enter
        # there starts the test; then «1» held.
        s.focus(vyb)
        press(s, "Down", 9)
        hold(s, "Return")
        instruction = s.window("Прочитайте инструкцию", timeout=10)
        if not check(instruction is not None, "Enter in test selection opens the test's instruction"):
            return
        check(s.window("Отвечайте на вопросы, не задумываясь надолго (ответ должен быть интуитивным)",
                       timeout=2) is None, "the held Enter did not go on past the instruction")
        s.focus(instruction)
        psy = s.press_until("Отвечайте на вопросы, не задумываясь надолго (ответ должен быть интуитивным)", "Return")
        if not check(psy is not None, "Enter on the instruction starts the test"):
            return
        s.focus(psy)
        hold(s, "1")
        press(s, "1", 28)
        time.sleep(1.0)
        check(stored_runs(db) == 0, "after «1» held and 28 single presses the test of 30 questions is not done "
                                    "(the held key answered once)")
        press(s, "1", 1)
        time.sleep(2.0)
        check(stored_runs(db) == 1, "one press more ends it and the run is stored (every press counted)")
        check(program.poll() is None, "the program runs on")
    finally:
        s.close()


def scaled_windows(home):
    """The test screen, larger than the screen at QT_SCALE_FACTOR=1.5 on 1366×768, is shown within it."""
    s = Session(home)
    scale = 1.5
    try:
        program = s.start([], cwd=home, QT_SCALE_FACTOR=str(scale))
        main = s.window("Эвримо", timeout=30)
        if not check(main is not None, "the program starts with QT_SCALE_FACTOR=1.5"):
            return
        s.focus(main)
        s.xdotool("mousemove", "--window", main, str(int(40 * scale)), str(int(12 * scale)), "click", "1")
        reg = s.window("Укажите свои данные")
        if not check(reg is not None, "registration opens at the scale of 1.5"):
            return
        s.focus(reg)
        # «Найти в списке», then Enter on the subject found: test selection; Enter there starts the first test.
        s.xdotool("mousemove", "--window", reg, str(int(540 * scale)), str(int(31 * scale)), "click", "1")
        vyb = s.press_until("Выбирите психологический тест", "Return")
        if not check(vyb is not None, "test selection opens at the scale of 1.5"):
            return
        s.focus(vyb)
        psy = s.press_until("Отвечайте на вопросы, не задумываясь надолго (ответ должен быть интуитивным)", "Return")
        if check(psy is not None, "the test screen opens at the scale of 1.5"):
            g = s.geometry(psy)
            check(bool(g) and g["X"] >= 0 and g["Y"] >= 0 and g["X"] + g["WIDTH"] <= 1366 and
                  g["Y"] + g["HEIGHT"] <= 768, "the test screen lies within 1366×768 (%s)" % g)
        check(program.poll() is None, "the program runs on")
    finally:
        s.close()


def main():
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            raise SystemExit("%s is missing (packages.txt: xvfb, xdotool)" % tool)
    with tempfile.TemporaryDirectory() as home:
        first_start_and_held_keys(home)
        scaled_windows(home)
    if failures:
        print("%d failed" % len(failures))
        sys.exit(1)
    print("all passed")


if __name__ == "__main__":
    main()
