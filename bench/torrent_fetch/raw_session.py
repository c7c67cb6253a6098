#!/usr/bin/python3
"""A raw libtorrent session with the settings vandu-torrent uses (loopback only, no DHT, local
discovery or port mapping, peers over TCP only, every peer in the global class, not
auto-managed): downloads one .torrent into a folder and exits when it is finished.

  raw_session.py FILE.torrent OUT_DIR [DOWNLOAD_LIMIT_BYTES]
"""
import sys
import time

import libtorrent as lt


def main():
    torrent, out = sys.argv[1], sys.argv[2]
    limit = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    settings = {
        "listen_interfaces": "127.0.0.1:0",
        "enable_dht": False,
        "enable_lsd": False,
        "enable_upnp": False,
        "enable_natpmp": False,
        "dht_bootstrap_nodes": "",
        "allow_multiple_connections_per_ip": True,
        "enable_incoming_utp": False,
        "enable_outgoing_utp": False,
        "user_agent": "VANDU/1.0.9",
        "alert_mask": lt.alert.category_t.status_notification | lt.alert.category_t.error_notification,
        "download_rate_limit": limit,
    }
    ses = lt.session(settings)
    f = lt.ip_filter()
    f.add_rule("0.0.0.0", "255.255.255.255", 1 << lt.session.global_peer_class_id)
    ses.set_peer_class_filter(f)
    params = lt.add_torrent_params()
    params.ti = lt.torrent_info(torrent)
    params.save_path = out
    params.flags &= ~lt.torrent_flags.auto_managed
    params.flags &= ~lt.torrent_flags.paused
    handle = ses.add_torrent(params)
    while True:
        ses.wait_for_alert(200)
        ses.pop_alerts()
        status = handle.status()
        if status.is_finished:
            break
        if status.errc.value() != 0:
            print("error:", status.errc.message(), file=sys.stderr)
            return 1
    del ses
    return 0


if __name__ == "__main__":
    sys.exit(main())
