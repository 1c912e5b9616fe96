#!/usr/bin/env python3
"""A classroom on the server: many workstations (bench/Workstation.cpp) at once against one PostgreSQL cluster.

    classroom.py --bin BUILD_DIR --work WORK_DIR [--workstations 30] [--subjects 100000] [--pupils 3] [--faults]
                 [--baseline] [--baseline-pupils N] [--psql] [--pace MS]

Starts a throwaway cluster (scripts/pg-test-server.sh), builds the bundled content into it, adds the subjects, and
runs the workstations as separate processes. With --faults they reach the server through a TCP proxy on 127.0.0.1
(without faults, directly), and while they run: one workstation is killed (SIGKILL) and started again on its
journal folder, the server is restarted with `pg_ctl restart -m immediate`, and the proxy cuts every connection
and refuses new ones for a few seconds. With
--baseline one workstation runs alone first, and with --psql psql does the reads of choosing a subject, alone and
as many at once as there are workstations; the timings are compared.

The audit at the end: every run a workstation printed as finished is in the database exactly as it printed it, no
run id is printed twice, every pupil has one Person row and one row of results, every journal is empty, and the
questionnaire counts grew by exactly the answers printed. Exit status 0 only when the audit passes.
"""
import argparse
import asyncio
import os
import random
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def log(text):
    print(text, flush=True)


class Proxy:
    """A TCP proxy on 127.0.0.1 in a thread of its own; cut() drops every connection and refuses new ones."""

    def __init__(self, target_port):
        self.target_port = target_port
        self.loop = asyncio.new_event_loop()
        self.server = None
        self.writers = set()
        sock = socket.socket()
        sock.bind(("127.0.0.1", 0))
        self.port = sock.getsockname()[1]
        sock.close()
        threading.Thread(target=self.loop.run_forever, daemon=True).start()
        self._call(self._listen())

    def _call(self, coro):
        return asyncio.run_coroutine_threadsafe(coro, self.loop).result()

    async def _listen(self):
        self.server = await asyncio.start_server(self._client, "127.0.0.1", self.port, reuse_address=True)

    async def _pipe(self, reader, writer):
        try:
            while data := await reader.read(65536):
                writer.write(data)
                await writer.drain()
        except (ConnectionError, OSError):
            pass
        finally:
            writer.close()

    async def _client(self, reader, writer):
        try:
            up_reader, up_writer = await asyncio.open_connection("127.0.0.1", self.target_port)
        except OSError:
            writer.close()
            return
        self.writers.update((writer, up_writer))
        await asyncio.gather(self._pipe(reader, up_writer), self._pipe(up_reader, writer))
        self.writers.discard(writer)
        self.writers.discard(up_writer)

    async def _cut(self):
        self.server.close()
        for w in list(self.writers):
            w.transport.abort()
        self.writers.clear()

    def cut(self, seconds):
        self._call(self._cut())
        time.sleep(seconds)
        self._call(self._listen())


class Cluster:
    def __init__(self, work, pgbin):
        self.state = os.path.join(work, "pg")
        self.pgbin = pgbin
        subprocess.run(["bash", os.path.join(ROOT, "scripts/pg-test-server.sh"), "start", self.state, "nossl"],
                       check=True, stdout=subprocess.DEVNULL)
        env = dict(line.strip().split("=", 1) for line in open(os.path.join(self.state, "server.env")) if "=" in line)
        self.port = int(env["EVRIMO_PG_PORT"])
        self.data = env["EVRIMO_PG_DATA"]
        self.admin = env["EVRIMO_PG_ADMIN"]

    def psql(self, database, sql, *extra):
        out = subprocess.run(["psql", "-X", "-q", "-A", "-t", "-h", "127.0.0.1", "-p", str(self.port), "-U",
                              self.admin, "-d", database, "-v", "ON_ERROR_STOP=1", *extra, "-c", sql],
                             check=True, capture_output=True, text=True)
        return out.stdout

    def restart_immediate(self):
        cmd = [os.path.join(self.pgbin, "pg_ctl"), "-D", os.path.join(self.data, "db"), "-m", "immediate", "-w",
               "-t", "60", "restart"]
        if os.getuid() == 0:
            cmd = ["runuser", "-u", "postgres", "--"] + cmd
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)

    def stop(self):
        subprocess.run(["bash", os.path.join(ROOT, "scripts/pg-test-server.sh"), "stop", self.state],
                       stdout=subprocess.DEVNULL)


class Workstation:
    def __init__(self, binary, location, folder, seed, pupils, pace):
        self.binary, self.location, self.folder, self.seed, self.pupils = binary, location, folder, seed, pupils
        self.pace = pace
        os.makedirs(folder, exist_ok=True)
        self.out_path = os.path.join(folder, "out.txt")
        self.journal = os.path.join(folder, "journal")
        self.proc = None
        self.starts = 0

    def start(self, first=0):
        self.starts += 1
        out = open(self.out_path, "a")
        err = open(os.path.join(self.folder, "err.txt"), "a")
        self.proc = subprocess.Popen([self.binary, self.location, self.journal, str(self.seed), str(self.pupils),
                                      str(first), str(self.pace)], stdout=out, stderr=err)

    def lines(self):
        with open(self.out_path) as f:
            return [l.rstrip("\n") for l in f if l.endswith("\n")]

    def kill_and_restart(self):
        self.proc.send_signal(signal.SIGKILL)
        self.proc.wait()
        begun = [int(l.split()[1].rsplit("-", 1)[1]) for l in self.lines() if l.startswith("pupil ")]
        # The pupil that was being taken when the computer went off is not taken again; its finished runs are kept.
        self.start(max(begun) + 1 if begun else 0)


def cpu_times():
    """The machine's processor time so far: (busy, all), in clock ticks, from /proc/stat."""
    with open("/proc/stat") as f:
        fields = [int(x) for x in f.readline().split()[1:]]
    idle = fields[3] + fields[4]  # idle and waiting for the disk
    return sum(fields) - idle, sum(fields)


def percentile(values, p):
    if not values:
        return float("nan")
    values = sorted(values)
    k = (len(values) - 1) * p / 100
    lo, hi = int(k), min(int(k) + 1, len(values) - 1)
    return values[lo] + (values[hi] - values[lo]) * (k - lo)


def durations(stations, name):
    return [float(l.split()[2]) for w in stations for l in w.lines()
            if l.startswith("op " + name + " ") and l.split()[3] in ("ok", "stored")]


def run_stations(args, location, label, count, pupils, faults, cluster, proxy, seed_base):
    stations = [Workstation(args.workstation, location, os.path.join(args.work, label, "w%02d" % i),
                            seed_base + i, pupils, args.pace) for i in range(count)]
    started = time.monotonic()
    busy_before, all_before = cpu_times()
    for w in stations:
        w.start()
    events = []
    if faults:
        # Each fault comes once a share of the runs has finished, after a random moment more, so it meets
        # workstations at work whatever the speed of the machine.
        rng = random.Random(args.seed)
        expected = count * pupils * 3
        plan = [(0.15, "kill"), (0.4, "restart"), (0.65, "cut")]
        for share, what in plan:
            while (sum(1 for w in stations for l in w.lines() if l.startswith("run ")) < share * expected
                   and any(w.proc.poll() is None for w in stations)):
                time.sleep(0.05)
            time.sleep(rng.uniform(0, 0.3))
            at = time.monotonic() - started
            alive = [w for w in stations if w.proc.poll() is None]
            if not alive:
                events.append("%.1f s: %s not done, every workstation had finished" % (at, what))
                continue
            if what == "kill":
                victim = rng.choice(alive)
                victim.kill_and_restart()
                events.append("%.1f s: workstation %s killed and started again" % (at, victim.seed))
            elif what == "restart":
                cluster.restart_immediate()
                events.append("%.1f s: server restarted (immediate)" % at)
            else:
                proxy.cut(args.cut_seconds)
                events.append("%.1f s: network cut for %.0f s" % (at, args.cut_seconds))
    failed = []
    for w in stations:
        try:
            code = w.proc.wait(timeout=args.timeout)
        except subprocess.TimeoutExpired:
            w.proc.kill()
            code = "timeout"
        if code != 0:
            failed.append("%s exited %s" % (w.seed, code))
    elapsed = time.monotonic() - started
    busy_after, all_after = cpu_times()
    log("  processors busy %.0f %% of the time (workstations, server and everything else on the machine)"
        % (100.0 * (busy_after - busy_before) / max(1, all_after - all_before)))
    for e in events:
        log("  " + e)
    if faults:
        lines = [l.split() for w in stations for l in w.lines()]
        log("  seen by the workstations: %d operations failed and tried again, %d results kept in the journal, "
            "%d kept results stored later" % (sum(1 for p in lines if p[0] == "op" and p[3] == "failed"),
                                              sum(1 for p in lines if p[0] == "op" and p[1] == "save" and p[3] == "kept"),
                                              sum(1 for p in lines if p[0] == "op" and p[1] == "journal-stored")))
    return stations, failed, elapsed


def audit(cluster, stations, ank_before):
    problems = []
    runs = {}
    pupils = {}
    ank_expected = {}
    for w in stations:
        lines = w.lines()
        if not lines or lines[-1] != "done":
            problems.append("workstation %s did not finish" % w.seed)
        for l in lines:
            parts = l.split()
            if parts[0] == "run":
                if parts[1] in runs:
                    problems.append("run %s printed twice" % parts[1])
                runs[parts[1]] = (int(parts[2]), dict(p.split("=") for p in parts[5:]))
                if parts[4] == "lost":
                    problems.append("run %s neither stored nor kept in the journal" % parts[1])
            elif parts[0] == "pupil":
                pupils[parts[1]] = int(parts[2])
            elif parts[0] == "ank":
                for p in parts[2:]:
                    row, inc = p.split(":")
                    ank_expected[int(row)] = ank_expected.get(int(row), 0) + int(inc)
        if os.path.isdir(w.journal) and any(not f.startswith(".") for f in os.listdir(w.journal)):
            problems.append("journal of workstation %s not empty: %s" % (w.seed, os.listdir(w.journal)))
    # The rows of results of every pupil, as the server has them.
    kods = sorted(set(pupils.values()) | {k for k, _ in runs.values()})
    out = subprocess.run(["psql", "-X", "-A", "-F", "\t", "-h", "127.0.0.1", "-p", str(cluster.port), "-U",
                          cluster.admin, "-d", "cl", "-P", "footer=off", "-c",
                          "select * from psyp where kod in (%s)" % ",".join(map(str, kods or [0]))],
                         check=True, capture_output=True, text=True).stdout.splitlines()
    columns = out[0].split("\t")
    by_kod = {}
    for l in out[1:]:
        row = dict(zip(columns, l.split("\t")))
        by_kod.setdefault(int(row["kod"]), []).append(row)
    for kod in kods:
        if len(by_kod.get(kod, [])) != 1:
            problems.append("subject %d has %d rows of results" % (kod, len(by_kod.get(kod, []))))
    lost = 0
    for run_id, (kod, values) in runs.items():
        row = by_kod.get(kod, [{}])[-1]
        for col, want in values.items():
            have = row.get(col.lower(), "")
            ok = (want == "null" and have == "") or (
                have != "" and want != "null" and abs(float(have) - float(want)) <= 1e-6 * max(1.0, abs(float(want))))
            if not ok:
                problems.append("run %s: %s is %r in the database, %s finished" % (run_id, col, have, want))
                lost += 1
                break
    names = cluster.psql("cl", "select imya || '-' || otchest, count(*) from person where famil = 'Ученик' "
                               "group by 1 having count(*) > 1")
    for l in names.split():
        problems.append("pupil registered more than once: " + l)
    ank_after = ank_counts(cluster)
    for row in sorted(set(ank_after) | set(ank_before)):
        grown = ank_after.get(row, 0) - ank_before.get(row, 0)
        if grown != ank_expected.get(row, 0):
            problems.append("questionnaire row %d grew by %d, answers printed %d" % (row, grown,
                                                                                    ank_expected.get(row, 0)))
    return len(runs), lost, problems


def ank_counts(cluster):
    counts = {}
    for l in cluster.psql("cl", "select rowno, coalesce(kolr, 0) from ank").split():
        row, n = l.split("|")
        counts[int(row)] = int(n)
    return counts


def psql_reads(cluster, location_port, kod, count, rounds):
    """Times psql reading what choosing a subject reads (every Person row, then the subject's row of results),
    `count` processes at once, `rounds` times; the durations in milliseconds."""
    cmd = ["psql", "-X", "-q", "-A", "-h", "127.0.0.1", "-p", str(location_port), "-U", cluster.admin, "-d", "cl",
           "-c", "Select * from Person ORDER BY KoD", "-c", "Select * from PsyP where Kod=%d ORDER BY RowNo" % kod]
    times = []
    for _ in range(rounds):
        def one():
            t = time.perf_counter()
            subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)
            times.append((time.perf_counter() - t) * 1000)
        threads = [threading.Thread(target=one) for _ in range(count)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
    return times


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True, help="the build folder")
    ap.add_argument("--work", required=True)
    ap.add_argument("--workstations", type=int, default=30)
    ap.add_argument("--subjects", type=int, default=100000)
    ap.add_argument("--pupils", type=int, default=3, help="pupils per workstation")
    ap.add_argument("--faults", action="store_true")
    ap.add_argument("--baseline", action="store_true")
    ap.add_argument("--psql", action="store_true")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--baseline-pupils", type=int, default=0,
                    help="pupils of the lone workstation (by default as many as each workstation of the class)")
    ap.add_argument("--pace", type=int, default=0,
                    help="a pupil spends a random 0 to PACE ms on each test (0: the workstations run flat out)")
    ap.add_argument("--cut-seconds", type=float, default=3)
    ap.add_argument("--timeout", type=float, default=600)
    args = ap.parse_args()
    args.work = os.path.abspath(args.work)
    args.workstation = os.path.join(args.bin, "bench/evrimo-workstation")
    # A cluster left by an interrupted run in this folder goes first.
    subprocess.run(["bash", os.path.join(ROOT, "scripts/pg-test-server.sh"), "stop", os.path.join(args.work, "pg")],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    pgbin = sorted(d for d in (os.path.join("/usr/lib/postgresql", v, "bin")
                               for v in os.listdir("/usr/lib/postgresql")) if os.path.isdir(d))[-1]

    log("load: %s; %d processors" % (" ".join("%.2f" % x for x in os.getloadavg()), os.cpu_count()))
    cluster = Cluster(args.work, pgbin)
    try:
        cluster.psql("postgres", "create database cl")
        direct = "postgresql://%s@127.0.0.1:%d/cl" % (cluster.admin, cluster.port)
        subprocess.run([os.path.join(args.bin, "tools/evrimo-builddb"), os.path.join(ROOT, "content"), direct],
                       check=True, stdout=subprocess.DEVNULL)
        t = time.monotonic()
        subprocess.run([os.path.join(args.bin, "bench/evrimo-gensubjects"), direct, str(args.subjects), "1"],
                       check=True)
        log("%d subjects stored in %.1f s" % (args.subjects, time.monotonic() - t))
        cluster.psql("cl", "vacuum analyze")
        proxy = Proxy(cluster.port) if args.faults else None
        location = "postgresql://%s@127.0.0.1:%d/cl" % (cluster.admin, proxy.port if proxy else cluster.port)
        results = {}
        ok = True
        phases = (([("one", 1, args.baseline_pupils or args.pupils, False)] if args.baseline else []) +
                  [("class", args.workstations, args.pupils, args.faults)])
        for label, count, pupils, faults in phases:
            log("== %s: %d workstation(s), %d pupils each%s" % (label, count, pupils,
                                                                ", with faults" if faults else ""))
            before = ank_counts(cluster)
            stations, failed, elapsed = run_stations(args, location, label, count, pupils, faults, cluster, proxy,
                                                     1000 * (len(results) + 1))
            runs, lost, problems = audit(cluster, stations, before)
            problems = failed + problems
            save, choose = durations(stations, "save"), durations(stations, "choose")
            results[label] = (save, choose)
            log("  %.1f s; save: median %.1f ms, p95 %.1f ms (%d); choose: median %.1f ms, p95 %.1f ms (%d)"
                % (elapsed, statistics.median(save), percentile(save, 95), len(save), statistics.median(choose),
                   percentile(choose, 95), len(choose)))
            log("  audit: %d finished runs, %d lost or altered, %d problems" % (runs, lost, len(problems)))
            for p in problems[:40]:
                log("    " + p)
            ok = ok and not problems
        if args.psql:
            kod = int(cluster.psql("cl", "select max(kod) from person").strip())
            alone = psql_reads(cluster, proxy.port if proxy else cluster.port, kod, 1, 20)
            many = psql_reads(cluster, proxy.port if proxy else cluster.port, kod, args.workstations, 3)
            log("== psql reads of choosing: alone median %.1f ms, p95 %.1f ms; %d at once median %.1f ms, "
                "p95 %.1f ms" % (statistics.median(alone), percentile(alone, 95), args.workstations,
                                 statistics.median(many), percentile(many, 95)))
            choose = results["class"][1]
            log("  choose p95 (class) / psql p95 (as many at once) = %.2f (target <= 3)"
                % (percentile(choose, 95) / percentile(many, 95)))
            log("  choose median (class) / psql median (as many at once) = %.2f"
                % (statistics.median(choose) / statistics.median(many)))
            if "one" in results:
                log("  choose p95 (one workstation) / psql p95 (alone) = %.2f"
                    % (percentile(results["one"][1], 95) / percentile(alone, 95)))
        if "one" in results:
            log("== save p95 (class) / save p95 (one workstation) = %.2f (target <= 3)"
                % (percentile(results["class"][0], 95) / percentile(results["one"][0], 95)))
            log("   save median (class) / save median (one) = %.2f"
                % (statistics.median(results["class"][0]) / statistics.median(results["one"][0])))
            log("   choose p95 (class) / choose p95 (one) = %.2f"
                % (percentile(results["class"][1], 95) / percentile(results["one"][1], 95)))
        log("load after: %s" % " ".join("%.2f" % x for x in os.getloadavg()))
        log("AUDIT " + ("PASSED" if ok else "FAILED"))
        return 0 if ok else 1
    finally:
        cluster.stop()


if __name__ == "__main__":
    sys.exit(main())
