#!/usr/bin/env bash
# scripts/check-includes on small trees: each breach makes it fail and is named; a tree that keeps
# the rules passes.
set -uo pipefail
check=$(cd "$(dirname "$0")/.." && pwd)/check-includes
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# tree NAME FILE=INCLUDE...: a tree with each FILE including INCLUDE.
tree() {
  local root="$work/$1"
  shift
  mkdir -p "$root"
  for pair in "$@"; do
    local file=${pair%%=*} include=${pair#*=}
    mkdir -p "$root/$(dirname "$file")"
    printf '#include "%s"\n' "$include" >>"$root/$file"
  done
  echo "$root"
}

# expect CASE CODE [TEXT]: check-includes on the case's tree exits with CODE and says TEXT.
expect() {
  local name=$1 code=$2 text=${3:-}
  local out
  out=$("$check" --root "$work/$name" 2>&1)
  local got=$?
  if [ "$got" -ne "$code" ] || { [ -n "$text" ] && ! grep -qF -- "$text" <<<"$out"; }; then
    echo "FAIL $name: exit $got (wanted $code), output: $out"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

tree clean \
  "nuvex-engine/segmented/worker.cpp=nuvex-engine/segmented/detail/worker_set.hpp" \
  "nuvex-engine/segmented/detail/worker_set.hpp=nuvex-engine/segmented/detail/doorbell.hpp" \
  "nuvex-engine/tests/segmented/worker_test.cpp=nuvex-engine/segmented/detail/worker_set.hpp" \
  "nuvex-engine/tests/segmented/worker_test.cpp=testing/fixtures/temp_dir.hpp" \
  "nuvex-engine/http/fetcher.hpp=nuvex-base/log/logger.hpp" \
  "tools/vandu-fetch/main.cpp=nuvex-core/store/store.hpp" >/dev/null
expect clean 0

tree cross_area_detail "nuvex-engine/http/fetcher.cpp=nuvex-engine/segmented/detail/worker_set.hpp" >/dev/null
expect cross_area_detail 1 "nuvex-engine/http/fetcher.cpp:1: nuvex-engine/segmented/detail/worker_set.hpp: another area's detail header"

tree public_header_detail "nuvex-engine/segmented/segment_table.hpp=nuvex-engine/segmented/detail/named_lock.hpp" >/dev/null
expect public_header_detail 1 "a public header includes a detail header"

tree higher_library "nuvex-engine/core/engine.cpp=nuvex-core/store/store.hpp" >/dev/null
expect higher_library 1 "nuvex-engine may not include nuvex-core"

tree testing_in_a_library "nuvex-engine/http/fetcher.cpp=testing/fixtures/temp_dir.hpp" >/dev/null
expect testing_in_a_library 1 "nuvex-engine may not include testing"

tree facade_reaches_engine \
  "nuvex-core/manager/core/core.hpp=nuvex-core/manager/core/core_event.hpp" \
  "nuvex-core/manager/core/core_event.hpp=nuvex-engine/core/engine.hpp" >/dev/null
expect facade_reaches_engine 1 \
  "nuvex-core/manager/core/core.hpp: reaches nuvex-engine/core/engine.hpp (nuvex-core/manager/core/core_event.hpp -> nuvex-engine/core/engine.hpp)"

tree facade_includes_store "nuvex-core/manager/core/core.hpp=nuvex-core/store/store.hpp" >/dev/null
expect facade_includes_store 1 "nuvex-core/manager/core/core.hpp: reaches nuvex-core/store/store.hpp"

# engine CASE FILE: a tree whose FILE includes a BitTorrent engine header.
engine_tree() {
  mkdir -p "$work/$1/$(dirname "$2")"
  printf '#include <libtorrent/session.hpp>\n' >>"$work/$1/$2"
}
engine_tree torrent_engine_in_its_library nuvex-torrent/session/session_start.cpp
engine_tree torrent_engine_in_its_library nuvex-torrent/session/detail/session_impl.hpp
expect torrent_engine_in_its_library 0
engine_tree torrent_engine_in_a_public_header nuvex-torrent/session/torrent_session.hpp
expect torrent_engine_in_a_public_header 1 "nuvex-torrent/session/torrent_session.hpp:1: the BitTorrent engine's header outside nuvex-torrent's sources"
engine_tree torrent_engine_in_the_core nuvex-core/manager/jobs/torrent_job.cpp
expect torrent_engine_in_the_core 1 "the BitTorrent engine's header outside nuvex-torrent's sources"

tree torrent_test_support "testing/torrent/local_seed.hpp=nuvex-torrent/session/torrent_session.hpp" >/dev/null
expect torrent_test_support 0
tree torrent_in_other_test_support "testing/fixtures/seed.hpp=nuvex-torrent/session/torrent_session.hpp" >/dev/null
expect torrent_in_other_test_support 1 "testing may not include nuvex-torrent"

tree core_members_in_the_manager \
  "nuvex-core/manager/capture/add_url.cpp=nuvex-core/manager/core/detail/core_members.hpp" \
  "nuvex-core/tests/manager/core/item_updates_test.cpp=nuvex-core/manager/core/detail/core_members.hpp" \
  "nuvex-core/manager/core/core.hpp=nuvex-core/store/download_item.hpp" >/dev/null
expect core_members_in_the_manager 0

tree core_members_in_a_command "app/commands/item_commands.cpp=nuvex-core/manager/core/detail/core_members.hpp" >/dev/null
expect core_members_in_a_command 1 \
  "app/commands/item_commands.cpp:1: nuvex-core/manager/core/detail/core_members.hpp: the Core's insides outside the manager and its tests"

tree core_members_in_another_test \
  "nuvex-core/tests/capture/link_rules_test.cpp=nuvex-core/manager/core/detail/core_members.hpp" >/dev/null
expect core_members_in_another_test 1 "the Core's insides outside the manager and its tests"

[ "$failures" -eq 0 ]
