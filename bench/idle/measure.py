#!/usr/bin/env python3
"""CPU, RSS and PSS of a process and everything under it, from /proc.

  measure.py ROOT_PID SECONDS [LABEL]

Samples the tree every second for SECONDS; the CPU is user + system time consumed inside the
window by every process seen in it (a process born meanwhile counts from zero), RSS, PSS and the
anonymous part of PSS are summed over the tree at the end (from smaps_rollup, PSS also by process
name; PSS shares the pages of the libraries with every other process on the machine that maps
them, its anonymous part does not depend on them). Prints one line of key=value pairs.
IDLE_TOP_MAPPINGS=N also prints, per process on standard error, the N mappings (by file, or
[heap] and [anon]) that hold the most PSS.
"""
import os
import sys
import time

TICK = os.sysconf("SC_CLK_TCK")


def read_text(path):
    try:
        with open(path) as f:
            return f.read()
    except OSError:
        return None


def parent_and_ticks(pid):
    stat = read_text(f"/proc/{pid}/stat")
    if stat is None:
        return None
    # The name may hold spaces and parentheses: the fields start after the last ')'.
    fields = stat[stat.rindex(")") + 2:].split()
    return int(fields[1]), int(fields[11]) + int(fields[12])


def tree(root):
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            got = parent_and_ticks(int(entry))
            if got:
                parents[int(entry)] = got
    members, frontier = {root}, [root]
    while frontier:
        pid = frontier.pop()
        for child, (parent, _) in parents.items():
            if parent == pid and child not in members:
                members.add(child)
                frontier.append(child)
    return {pid: parents[pid][1] for pid in members if pid in parents}


def kib_field(text, name):
    for line in text.splitlines():
        if line.startswith(name + ":"):
            return int(line.split()[1])
    return 0


def memory(pids):
    rss = pss = anon = 0
    names = {}
    pss_by_name = {}
    for pid in pids:
        comm = (read_text(f"/proc/{pid}/comm") or "?").strip()
        rollup = read_text(f"/proc/{pid}/smaps_rollup")
        if rollup:
            rss += kib_field(rollup, "Rss")
            pss += kib_field(rollup, "Pss")
            anon += kib_field(rollup, "Pss_Anon")
            pss_by_name[comm] = pss_by_name.get(comm, 0) + kib_field(rollup, "Pss")
        names[comm] = names.get(comm, 0) + 1
    return rss, pss, anon, names, pss_by_name


def largest_mappings(pid, count):
    """The `count` mappings of the process that hold the most PSS, by file (or [heap], [anon])."""
    by_path = {}
    path = "?"
    for line in (read_text(f"/proc/{pid}/smaps") or "").splitlines():
        head = line.split()
        if head and "-" in head[0] and ":" not in head[0]:
            path = head[5] if len(head) > 5 else "[anon]"
        elif line.startswith("Pss:"):
            by_path[path] = by_path.get(path, 0) + int(head[1])
    return sorted(by_path.items(), key=lambda item: -item[1])[:count]


def main():
    root, seconds = int(sys.argv[1]), float(sys.argv[2])
    label = sys.argv[3] if len(sys.argv) > 3 else "run"
    first = tree(root)
    last = dict(first)
    start = time.monotonic()
    end = start + seconds
    while True:
        now = time.monotonic()
        if now >= end:
            break
        time.sleep(min(1.0, end - now))
        for pid, ticks in tree(root).items():
            first.setdefault(pid, 0)
            last[pid] = ticks
    wall = time.monotonic() - start
    cpu = sum(last[pid] - first[pid] for pid in last) / TICK
    by_name = {}
    for pid in last:
        comm = (read_text(f"/proc/{pid}/comm") or "gone").strip()
        by_name[comm] = by_name.get(comm, 0) + (last[pid] - first[pid]) / TICK
    final = list(tree(root).keys())
    rss, pss, anon, names, pss_by_name = memory(final)
    top = int(os.environ.get("IDLE_TOP_MAPPINGS", "0"))
    for pid in (final if top > 0 else []):
        comm = (read_text(f"/proc/{pid}/comm") or "gone").strip()
        listed = ", ".join(f"{path.rsplit('/', 1)[-1]} {kib / 1024:.1f}" for path, kib in largest_mappings(pid, top))
        print(f"{label} {comm} largest PSS (MiB): {listed}", file=sys.stderr)
    procs = ",".join(f"{n}x{c}" for n, c in sorted(names.items()))
    split = ",".join(f"{n}:{c:.2f}" for n, c in sorted(by_name.items()))
    pss_split = ",".join(f"{n}:{k / 1024:.1f}" for n, k in sorted(pss_by_name.items()))
    print(f"{label} wall_s={wall:.1f} cpu_s={cpu:.2f} cpu_pct={100 * cpu / wall:.2f} "
          f"rss_mib={rss / 1024:.1f} pss_mib={pss / 1024:.1f} pss_anon_mib={anon / 1024:.1f} processes={procs} cpu_s_by_process={split} "
          f"pss_mib_by_process={pss_split}")


if __name__ == "__main__":
    main()
