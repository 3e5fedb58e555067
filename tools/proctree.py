#!/usr/bin/env python3
"""Cost figures of a running program and every process it started.

  proctree.py idle PID SECONDS [LABEL]   CPU, wake-ups and unique memory over SECONDS
  proctree.py memory PID [LABEL]         unique memory now

With PROCTREE_REAPER=<pid of tools/reaper.py> the figures cover the reaper's tree
without the reaper itself (PID stays the program, whose main thread is counted
apart): helpers that outlive their parent are then still in the tree, and the
CPU of every process that ends while measuring is counted to its end.

With PROCTREE_DETAIL=1 in the environment, idle also lists each process's CPU
and the busiest threads by wake-ups, to find where an idle cost comes from.

CPU is user + system time from /proc/<pid>/stat summed over the process tree
(children reaped meanwhile are counted through their parent's cutime/cstime),
as a percentage of one core. Wake-ups are context switches (voluntary and
involuntary) summed over every thread of the tree, per second; the main
thread's own are given apart. Unique memory is the number of distinct resident
physical pages of the whole tree read from /proc/<pid>/pagemap, so a shared
library or a page shared between the engine's processes counts once. Reading
page frame numbers needs root.
"""
import os
import struct
import sys
import time

PAGE = os.sysconf("SC_PAGE_SIZE")
HZ = os.sysconf("SC_CLK_TCK")


def stat_fields(pid):
    with open("/proc/%d/stat" % pid) as f:
        s = f.read()
    # the command name may hold blanks and parentheses: split after the last ")"
    return s[s.rindex(")") + 2:].split()


def tree(root):
    children = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            ppid = int(stat_fields(int(name))[1])
        except (OSError, ValueError):
            continue
        children.setdefault(ppid, []).append(int(name))
    out, todo = [], [root]
    while todo:
        p = todo.pop()
        out.append(p)
        todo.extend(children.get(p, []))
    return out


def cpu_ticks(pids):
    total = 0
    for p in pids:
        try:
            f = stat_fields(p)
        except OSError:
            continue
        # utime, stime, cutime, cstime (fields 14-17)
        total += sum(int(x) for x in f[11:15])
    return total


def switches(pid):
    """{tid: voluntary + involuntary context switches} of one process."""
    out = {}
    try:
        tids = os.listdir("/proc/%d/task" % pid)
    except OSError:
        return out
    for t in tids:
        n = 0
        try:
            with open("/proc/%d/task/%s/status" % (pid, t)) as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        n += int(line.split()[1])
        except OSError:
            continue
        out[(pid, int(t))] = n
    return out


def all_switches(pids):
    out = {}
    for p in pids:
        out.update(switches(p))
    return out


def switch_delta(a, b):
    # a thread born meanwhile counts from 0; one that ended is lost (counted up to a)
    return sum(n - a.get(k, 0) for k, n in b.items())


def unique_pages(pids, shares=None):
    frames = set()
    swapped = 0
    for p in pids:
        before = len(frames) + swapped
        try:
            with open("/proc/%d/smaps" % p) as f:
                smaps = f.read().splitlines()
            pm = open("/proc/%d/pagemap" % p, "rb")
        except OSError:
            continue
        ranges, cur = [], None
        for line in smaps:
            head = line.split(None, 1)[0]
            if "-" in head and not head.endswith(":"):
                a, b = (int(x, 16) for x in head.split("-"))
                cur = [a, b, 0]
                ranges.append(cur)
            elif head in ("Rss:", "Swap:") and cur is not None:
                cur[2] += int(line.split()[1])
        with pm:
            for a, b, kb in ranges:
                if kb == 0:
                    continue
                try:
                    pm.seek(a // PAGE * 8)
                    data = pm.read((b - a) // PAGE * 8)
                except OSError:
                    continue
                for (v,) in struct.iter_unpack("<Q", data):
                    if v >> 63 & 1:
                        frames.add(v & ((1 << 55) - 1))
                    elif v >> 62 & 1:
                        swapped += 1
        if shares is not None:
            shares[p] = len(frames) + swapped - before
    return len(frames) + swapped


def proc_ticks(p):
    try:
        return sum(int(x) for x in stat_fields(p)[11:13])
    except OSError:
        return 0


def thread_name(pid, tid):
    try:
        with open("/proc/%d/task/%d/comm" % (pid, tid)) as f:
            return f.read().strip()
    except OSError:
        return "?"


def detail(pids, ticks0, s0, s1, el):
    for p in pids:
        d = describe([p])
        if not d:
            continue
        own = {k: n - s0.get(k, 0) for k, n in s1.items() if k[0] == p}
        busy = sorted(own.items(), key=lambda kv: -kv[1])[:4]
        print("  %-28s CPU %.3f %%  wake-ups %.2f /s  [%s]" % (
            d, 100 * (proc_ticks(p) - ticks0.get(p, 0)) / HZ / el, sum(own.values()) / el,
            ", ".join("%s %.1f" % (thread_name(*k), n / el) for k, n in busy if n)))


def describe(pids):
    lines = []
    for p in pids:
        try:
            with open("/proc/%d/cmdline" % p, "rb") as f:
                cmd = f.read().replace(b"\0", b" ").decode(errors="replace").strip()
        except OSError:
            continue
        ptype = ""
        for part in cmd.split():
            if part.startswith("--type="):
                ptype = part[7:]
        lines.append("%d %s" % (p, ptype or os.path.basename(cmd.split(" ")[0])))
    return ", ".join(lines)


def main():
    mode, pid = sys.argv[1], int(sys.argv[2])
    if mode == "memory":
        label = sys.argv[3] if len(sys.argv) > 3 else "now"
        reaper = int(os.environ.get("PROCTREE_REAPER", "0"))
        pids = [p for p in tree(reaper) if p != reaper] if reaper else tree(pid)
        shares = {}
        mb = unique_pages(pids, shares) * PAGE / 1048576
        print("%s: unique memory %.1f MB over %d processes (%s)" % (label, mb, len(pids), describe(pids)))
        if os.environ.get("PROCTREE_DETAIL") == "1":
            # in tree order: each process is charged only the pages no earlier one holds
            for p in pids:
                print("  %-28s %.1f MB not held by the processes above" % (describe([p]), shares.get(p, 0) * PAGE / 1048576))
        return
    secs = float(sys.argv[3])
    label = sys.argv[4] if len(sys.argv) > 4 else "idle"
    reaper = int(os.environ.get("PROCTREE_REAPER", "0"))
    # the reaper's own CPU is counted (its cutime holds what ended), never its memory
    members = (lambda: [p for p in tree(reaper) if p != reaper]) if reaper else (lambda: tree(pid))
    counted = (lambda ps: [reaper] + ps) if reaper else (lambda ps: ps)
    pids = members()
    t0, s0, m0, w0 = cpu_ticks(counted(pids)), all_switches(pids), switches(pid).get((pid, pid), 0), time.time()
    ticks0 = {p: proc_ticks(p) for p in pids}
    time.sleep(secs)
    pids1 = members()
    t1, s1, m1, w1 = cpu_ticks(counted(list(set(pids) | set(pids1)))), all_switches(pids1), switches(pid).get((pid, pid), 0), time.time()
    el = w1 - w0
    cpu = (t1 - t0) / HZ
    mb = unique_pages(pids1) * PAGE / 1048576
    print("%s: CPU %.2f s in %.1f s = %.3f %% of one core; wake-ups %.2f /s over the tree, %.2f /s main thread; "
          "unique memory %.1f MB over %d processes"
          % (label, cpu, el, 100 * cpu / el, switch_delta(s0, s1) / el, (m1 - m0) / el, mb, len(pids1)))
    if os.environ.get("PROCTREE_DETAIL") == "1":
        detail(pids1, ticks0, s0, s1, el)


if __name__ == "__main__":
    main()
