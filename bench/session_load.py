#!/usr/bin/env python3
"""A class session under load: simulated pupils' devices answer a whole test through evrimo-serve's HTTP interface,
on 127.0.0.1 only, each device one thread with one keep-alive connection, as the pupil's page does (the page's header,
its origin, JSON, an identifier per answer that a resend keeps).

First one device alone, then all of them at once, each answering at the same pace; then, with --faults, the same
with the server killed (SIGKILL) and started again on the same session file while the devices answer, and every
fifth device dropping its connection for a while and joining again with its code, as a pupil moving to another
device does. A device that cannot reach the server keeps its answer and sends it again, in order, with the same
identifier, until it is taken.

The audit reads the database file afterwards: every device that finished has exactly one stored run of the test,
whose answers are the answers it gave, and no answer of the session is left in progress. It prints "AUDIT PASSED" or
"AUDIT FAILED" and the latencies of an answer (median and 95th percentile, all devices against one), the server's
resident memory at rest and at its peak, and the processor time it used.

Usage: session_load.py --bin BUILD_DIR --work DIR [--devices 100] [--subjects 100000] [--test 6] [--pace-ms 500]
                       [--faults] [--no-baseline] [--timeout 1800]
"""
import argparse
import http.client
import json
import os
import re
import shutil
import signal
import socket
import sqlite3
import statistics
import subprocess
import sys
import threading
import time
import uuid

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def log(text):
    print(text, flush=True)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def percentile(values, p):
    if not values:
        return float("nan")
    ordered = sorted(values)
    k = min(len(ordered) - 1, max(0, int(round(p / 100.0 * (len(ordered) - 1)))))
    return ordered[k]


def proc_status(pid, field):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])  # kB
    except OSError:
        pass
    return 0


def proc_cpu_seconds(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    except OSError:
        return 0.0


class Server:
    """evrimo-serve on 127.0.0.1 with a session file, so that a server started again continues the session."""

    def __init__(self, binary, database, state, test, kods, port):
        self.binary, self.database, self.state, self.test, self.kods, self.port = (binary, database, state, test,
                                                                                   kods, port)
        self.proc = None
        self.codes = {}
        self.cpu_before_restarts = 0.0
        self.peak_kb = 0

    def start(self, timeout=120):
        cmd = [self.binary, "--database", self.database, "--tests", str(self.test), "--codes",
               ",".join(str(k) for k in self.kods), "--listen", "127.0.0.1", "--port", str(self.port), "--state",
               self.state, "--minutes", "240"]
        self.proc = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                     text=True, encoding="utf-8")
        found = {}
        deadline = time.time() + timeout
        for line in self.proc.stdout:
            m = re.match(r"Код испытуемого (\d+) \([^)]*\): (\S+)", line.strip())
            if m:
                found[int(m.group(1))] = m.group(2)
            if len(found) == len(self.kods):
                break
            if time.time() > deadline:
                raise RuntimeError("evrimo-serve did not print its codes in time")
        if len(found) != len(self.kods):
            raise RuntimeError("evrimo-serve stopped before printing its codes (exit %s)" % self.proc.poll())
        self.codes = found
        # The rest of its output is read so that it never blocks on a full pipe.
        threading.Thread(target=lambda p=self.proc: [None for _ in p.stdout], daemon=True).start()
        deadline = time.time() + timeout
        while time.time() < deadline:
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                return
            except OSError:
                time.sleep(0.05)
        raise RuntimeError("evrimo-serve does not listen on port %d" % self.port)

    def sample(self):
        if self.proc and self.proc.poll() is None:
            self.peak_kb = max(self.peak_kb, proc_status(self.proc.pid, "VmHWM"))

    def cpu_seconds(self):
        return self.cpu_before_restarts + (proc_cpu_seconds(self.proc.pid) if self.proc else 0.0)

    def kill(self):
        self.sample()
        self.cpu_before_restarts += proc_cpu_seconds(self.proc.pid)
        self.proc.send_signal(signal.SIGKILL)
        self.proc.wait()

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.sample()
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


class Device(threading.Thread):
    """One pupil's device: joins with its code and answers every item of the test in order at its pace."""

    def __init__(self, server, kod, pace, deadline, drop_at=None, source="127.0.0.1"):
        super().__init__(daemon=True)
        self.server, self.kod, self.pace, self.deadline, self.drop_at = server, kod, pace, deadline, drop_at
        # Each device speaks from an address of its own on the loopback network, as the devices of a class do on
        # theirs: the server limits joining per address.
        self.source = source
        self.latencies = []
        self.given = {}
        self.finished = False
        self.error = None
        self.conn = None
        self.cookie = None
        self.retries = 0
        self.items = 0

    def headers(self):
        origin = "http://127.0.0.1:%d" % self.server.port
        h = {"Host": "127.0.0.1:%d" % self.server.port, "Origin": origin, "X-Evrimo": "1",
             "Content-Type": "application/json", "Sec-Fetch-Site": "same-origin"}
        if self.cookie:
            h["Cookie"] = self.cookie
        return h

    def request(self, method, path, body=None):
        """One request, sent again on a new connection until the server answers it or the time is over."""
        while True:
            if time.time() > self.deadline:
                raise RuntimeError("time is over")
            try:
                if self.conn is None:
                    self.conn = http.client.HTTPConnection("127.0.0.1", self.server.port, timeout=30,
                                                           source_address=(self.source, 0))
                data = json.dumps(body).encode() if body is not None else None
                self.conn.request(method, path, body=data, headers=self.headers())
                r = self.conn.getresponse()
                payload = r.read()
                if r.status == 503:  # the database is out of reach for a moment: as the page, try again
                    self.retries += 1
                    time.sleep(0.2)
                    continue
                return r, payload
            except (OSError, http.client.HTTPException):
                self.retries += 1
                if self.conn:
                    self.conn.close()
                self.conn = None
                time.sleep(0.2)

    def join(self):
        r, payload = self.request("POST", "/api/join", {"code": self.server.codes[self.kod]})
        if r.status != 200:
            raise RuntimeError("join refused: %d %s" % (r.status, payload[:200].decode("utf-8", "replace")))
        cookie = r.getheader("Set-Cookie") or ""
        self.cookie = cookie.split(";", 1)[0]
        r, payload = self.request("GET", "/api/state")
        if r.status != 200:
            raise RuntimeError("state refused: %d %s" % (r.status, payload[:200].decode("utf-8", "replace")))
        return json.loads(payload)

    def run(self):
        try:
            state = self.join()
            test = state["test"]
            items, variants, number = test["items"], test["variants"], test["number"]
            self.items = items
            item = state["next"]
            pending_id = None
            while item <= items:
                if self.drop_at is not None and item == self.drop_at:
                    # The pupil moves to another device: the connection is gone, and the new device joins again.
                    self.drop_at = None
                    if self.conn:
                        self.conn.close()
                    self.conn, self.cookie = None, None
                    time.sleep(2)
                    item = self.join()["next"]
                    pending_id = None
                    continue
                answer = self.given.get(item) or 1 + (self.kod * 7 + item * 3) % variants
                if pending_id is None:
                    pending_id = uuid.uuid4().hex
                self.given[item] = answer
                t0 = time.perf_counter()
                r, payload = self.request("POST", "/api/answer",
                                          {"test": number, "item": item, "answer": answer, "id": pending_id})
                took = time.perf_counter() - t0
                if r.status == 401:  # the server forgot the cookie (started again without it): join again
                    item = self.join()["next"]
                    continue
                if r.status not in (200, 409):
                    raise RuntimeError("answer %d refused: %d %s" % (item, r.status,
                                                                     payload[:200].decode("utf-8", "replace")))
                reply = json.loads(payload)
                self.latencies.append(took)
                pending_id = None
                if reply.get("done") or reply.get("finished"):
                    self.finished = True
                    break
                item = reply.get("next", item + 1)
                time.sleep(self.pace)
            self.finished = self.finished or item > items
        except Exception as e:  # reported by the audit
            self.error = str(e)
        finally:
            if self.conn:
                self.conn.close()


def run_devices(server, kods, pace, timeout, faults):
    deadline = time.time() + timeout
    devices = [Device(server, k, pace, deadline, drop_at=(20 + i % 30) if faults and i % 5 == 0 else None,
                      source="127.0.%d.%d" % (1 + i // 250, 1 + i % 250))
               for i, k in enumerate(kods)]
    start = time.time()
    for d in devices:
        d.start()
        time.sleep(0.005)
    killed = not faults
    while any(d.is_alive() for d in devices) and time.time() < deadline:
        server.sample()
        if not killed:
            given = sum(len(d.given) for d in devices)
            if given >= 0.4 * sum(d.items for d in devices) > 0:
                log("  killing the server (SIGKILL) with %d answers given" % given)
                server.kill()
                time.sleep(2)
                server.start()
                log("  the server is back")
                killed = True
        time.sleep(0.2)
    return devices, time.time() - start


def audit(database, session_devices, test):
    problems = []
    db = sqlite3.connect(database)
    for d in session_devices:
        if d.error:
            problems.append("device %d: %s" % (d.kod, d.error))
            continue
        if not d.finished:
            problems.append("device %d did not finish" % d.kod)
            continue
        rows = db.execute("SELECT Answers FROM Runs WHERE KoD = ? AND NumTst = ? ORDER BY RowNo",
                          (d.kod, test)).fetchall()
        if len(rows) != 1:
            problems.append("device %d: %d stored runs" % (d.kod, len(rows)))
            continue
        want = "".join(str(d.given[i]) for i in sorted(d.given))
        if rows[0][0] != want:
            problems.append("device %d: stored answers differ from those given" % d.kod)
    left = db.execute("SELECT COUNT(*) FROM RunsInProgress").fetchone()[0]
    if left:
        problems.append("%d answers left in progress" % left)
    db.close()
    return problems


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True, help="the build folder")
    ap.add_argument("--work", required=True)
    ap.add_argument("--devices", type=int, default=100)
    ap.add_argument("--subjects", type=int, default=100000)
    ap.add_argument("--test", type=int, default=6, help="the test's number (6: MMPI)")
    ap.add_argument("--pace-ms", type=int, default=500, help="a device's pause between two answers")
    ap.add_argument("--faults", action="store_true")
    ap.add_argument("--no-baseline", action="store_true")
    ap.add_argument("--timeout", type=float, default=1800)
    args = ap.parse_args()

    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    database = os.path.join(args.work, "BDPsy.mdb")
    subprocess.run([os.path.join(args.bin, "tools/evrimo-builddb"), os.path.join(ROOT, "content"), database],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run([os.path.join(args.bin, "bench/evrimo-gensubjects"), database, str(args.subjects), "1"],
                   check=True, stdout=subprocess.DEVNULL)
    db = sqlite3.connect(database)
    kods = [r[0] for r in db.execute("SELECT KoD FROM Person ORDER BY KoD LIMIT ?", (args.devices + 1,))]
    db.close()
    if len(kods) < args.devices + 1:
        log("AUDIT FAILED: the database holds %d subjects, %d needed" % (len(kods), args.devices + 1))
        return 1
    binary = os.path.join(args.bin, "tools/serve/evrimo-serve")
    pace = args.pace_ms / 1000.0
    ok = True
    one = None

    if not args.no_baseline:
        log("One device alone (test %d, a pause of %d ms between answers)" % (args.test, args.pace_ms))
        server = Server(binary, database, os.path.join(args.work, "alone.state"), args.test, kods[:1], free_port())
        server.start()
        devices, _ = run_devices(server, kods[:1], pace, args.timeout, False)
        server.stop()
        problems = audit(database, devices, args.test)
        one = devices[0].latencies
        log("  answer: median %.1f ms, p95 %.1f ms over %d answers" %
            (1000 * statistics.median(one), 1000 * percentile(one, 95), len(one)) if one else "  no answer")
        ok = ok and not problems
        for p in problems[:20]:
            log("  " + p)

    kods = kods[1:args.devices + 1]
    label = "with the server killed and started again and devices dropping" if args.faults else "at once"
    log("%d devices %s" % (len(kods), label))
    server = Server(binary, database, os.path.join(args.work, "class.state"), args.test, kods, free_port())
    server.start()
    time.sleep(1)
    rest_kb = proc_status(server.proc.pid, "VmRSS")
    cpu0 = server.cpu_seconds()
    devices, seconds = run_devices(server, kods, pace, args.timeout, args.faults)
    server.sample()
    cpu = server.cpu_seconds() - cpu0
    server.stop()
    problems = audit(database, devices, args.test)
    all_latencies = [x for d in devices for x in d.latencies]
    answers = len(all_latencies)
    if all_latencies:
        med, p95 = statistics.median(all_latencies), percentile(all_latencies, 95)
        log("  answer: median %.1f ms, p95 %.1f ms over %d answers in %.0f s; %d requests sent again" %
            (1000 * med, 1000 * p95, answers, seconds, sum(d.retries for d in devices)))
        if one:
            log("  p95 against one device: %.2f" % (p95 / percentile(one, 95)))
    log("  server: resident %.1f MiB at rest, peak %.1f MiB (%.1f MiB above rest); processor time %.1f s" %
        (rest_kb / 1024, server.peak_kb / 1024, (server.peak_kb - rest_kb) / 1024, cpu))
    log("  audit: %d devices, %d finished, %d problems" % (len(devices), sum(d.finished for d in devices),
                                                         len(problems)))
    for p in problems[:40]:
        log("  " + p)
    ok = ok and not problems
    log("AUDIT PASSED" if ok else "AUDIT FAILED")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
