#!/usr/bin/python3
"""Drives vandu-core-harness for bench/zip_peek/run.sh: one Core, a pending capture of each
archive, the listing timed with the bytes nginx sent for it, then rounds of one entry's extraction
alternating with curl fetching the same range. Prints each round, then the medians."""
import argparse, hashlib, json, os, statistics, subprocess, time


INFLATE = ("import sys, zlib; d = zlib.decompressobj(-15); o = open(sys.argv[1], \"wb\"); r = sys.stdin.buffer; "
           "[o.write(d.decompress(b)) for b in iter(lambda: r.read(1 << 16), b\"\")]; o.write(d.flush()); o.close()")


class Harness:
    def __init__(self, program, data):
        self.proc = subprocess.Popen([program, "--data-dir", data], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True, bufsize=1)

    def call(self, line, reply):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        while True:
            out = self.proc.stdout.readline()
            if not out:
                raise SystemExit(f"the harness ended during {line}")
            msg = json.loads(out)
            if msg.get("reply") == reply:
                if not msg.get("ok"):
                    raise SystemExit(f"{line}: {msg.get('error')}")
                return msg.get("result")

    def status(self, key):
        with open(f"/proc/{self.proc.pid}/status") as f:
            for row in f:
                if row.startswith(key + ":"):
                    return int(row.split()[1])
        return 0

    def reset_peak(self):
        with open(f"/proc/{self.proc.pid}/clear_refs", "w") as f:
            f.write("5")

    def quit(self):
        self.proc.stdin.write("quit\n")
        self.proc.stdin.flush()
        self.proc.wait(timeout=60)


def sent_bytes(log):
    with open(log) as f:
        return sum(int(x) for x in f.read().split())


def sha256(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def main():
    p = argparse.ArgumentParser()
    for name in ("harness", "work", "many", "big", "range", "digest", "access-log"):
        p.add_argument("--" + name, required=True)
    p.add_argument("--rounds", type=int, default=5)
    a = p.parse_args()
    core = Harness(a.harness, os.path.join(a.work, "data"))
    core.call("bootstrap", "bootstrap")

    def capture(url):
        ident = core.call("add_url " + url, "add_url")["id"]
        for _ in range(600):
            if not core.call("get_capture " + ident, "get_capture")["probing"]:
                return ident
            time.sleep(0.05)
        raise SystemExit("the probe did not end")

    lists = []
    for r in range(a.rounds):
        ident = capture(a.many)
        before = sent_bytes(a.access_log)
        began = time.monotonic()
        files = core.call("zip_contents " + ident, "zip_contents")
        wall = time.monotonic() - began
        time.sleep(0.2)  # nginx writes the line when the request ends
        fetched = sent_bytes(a.access_log) - before
        lists.append((wall, fetched))
        print(f"round {r + 1}: listing {len(files)} files in {wall:.3f} s, {fetched} bytes fetched")
        core.call("cancel_capture " + ident, "cancel_capture")

    ident = capture(a.big)
    start, end = (int(x) for x in a.range.split("-"))
    ours, theirs, inflated, peaks = [], [], [], []
    for r in range(a.rounds):
        out = os.path.join(a.work, f"x{r}")
        os.makedirs(out)
        core.reset_peak()
        resident = core.status("VmRSS")
        began = time.monotonic()
        path = core.call(f"extract_zip {ident} 0 {out}", "extract_zip")
        wall = time.monotonic() - began
        peak = core.status("VmHWM")
        ok = sha256(path) == a.digest
        os.remove(path)
        ours.append(wall)
        peaks.append(peak - resident)
        target = os.path.join(a.work, "curl.bin")
        began = time.monotonic()
        subprocess.run(["curl", "-s", "--noproxy", "*", "-r", f"{start}-{end}", "-o", target, a.big], check=True)
        theirs.append(time.monotonic() - began)
        os.remove(target)
        # The same range through curl into zlib's raw inflate (Python's binding, one core), to a file.
        began = time.monotonic()
        subprocess.run(f"curl -s --noproxy '*' -r {start}-{end} '{a.big}' | /usr/bin/python3 -c '{INFLATE}' '{target}'",
                       shell=True, check=True)
        inflated.append(time.monotonic() - began)
        same = sha256(target) == a.digest
        os.remove(target)
        print(f"round {r + 1}: extract {wall:.3f} s (digest {'same' if ok else 'DIFFERS'}), "
              f"peak +{peaks[-1] / 1024:.1f} MiB over {resident / 1024:.1f} MiB; curl {theirs[-1]:.3f} s; "
              f"curl | inflate {inflated[-1]:.3f} s")
        if not ok or not same:
            raise SystemExit("the extracted file differs")
    core.quit()
    wall_list = statistics.median(w for w, _ in lists)
    print()
    print(f"listing: median {wall_list:.3f} s, {statistics.median(b for _, b in lists):.0f} bytes fetched")
    print(f"extract: median {statistics.median(ours):.3f} s, curl {statistics.median(theirs):.3f} s, "
          f"ratio {statistics.median(ours) / statistics.median(theirs):.2f}, "
          f"curl | inflate {statistics.median(inflated):.3f} s, ratio {statistics.median(ours) / statistics.median(inflated):.2f}, "
          f"peak added median {statistics.median(peaks) / 1024:.1f} MiB (max {max(peaks) / 1024:.1f})")


main()
