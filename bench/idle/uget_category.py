#!/usr/bin/env python3
"""uGet's first category (~/.config/uGet/category/0000.json) with downloads in it, as uGet 2.2
writes it on exit: COUNT downloads BASE/f00001.bin... into FOLDER, each `paused` (they wait) or
`queued` (uGet starts them), and the category's limit of active downloads.

  uget_category.py COUNT BASE FOLDER paused|queued ACTIVE_LIMIT > 0000.json
"""
import json
import sys
import time

# uGet's node groups (UgetNode.h): queuing 1 << 0, paused 1 << 1.
GROUPS = {"queued": 1, "paused": 2}


def common(name, folder, uri=None):
    entry = {"name": name}
    if uri:
        entry["uri"] = uri
    entry.update({"folder": folder, "connect-timeout": 15, "transmit-timeout": 30, "retry-delay": 6,
                  "retry-limit": 99, "retry-count": 0, "max-connections": 1, "max-upload-speed": 0,
                  "max-download-speed": 0, "timestamp": 1})
    return entry


def main():
    count, base, folder, state, limit = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
    width = len(str(count))
    added = int(time.time())
    children = []
    for i in range(1, count + 1):
        name = f"f{i:0{width}d}.bin"
        children.append({"info": {
            "relation": {"group": GROUPS[state], "priority": 1},
            "log": {"added-time": added, "completed-time": 0, "messages": []},
            "common": common(name, folder, f"{base}/{name}"),
        }, "children": []})
    category = {"info": {
        "relation": {"group": 0, "priority": 1},
        "category": {"hosts": [".edu", ".idv"], "schemes": ["ftps", "magnet"], "file-exts": ["torrent", "metalink"],
                     "active-limit": limit, "finished-limit": 300, "recycled-limit": 300},
        "common": common("New 0", folder),
    }, "children": children}
    json.dump(category, sys.stdout, indent="\t")


if __name__ == "__main__":
    main()
