#!/usr/bin/env bash
# aurivoctl.exe against a running Aurivo.exe --simulate under Wine (on the
# display and wine server scripts/run-windows-tests keeps): status, a
# preset switch seen by a watch, a bad word, quit, and no copy afterwards.
set -uo pipefail
program="$1" ctl="$2"
fail() { echo "FAIL: $*"; failed=1; }
failed=0
ctl() { wine "$ctl" "$@" 2>"$err" </dev/null | tr -d '\r'; return "${PIPESTATUS[0]}"; }
err=$(mktemp)
trap 'rm -f "$err"' EXIT

out=$(ctl preset 9); code=$?
[[ $code == 2 ]] && grep -q "'9'" "$err" || fail "preset 9: exit 2 naming '9' (was $code: $(cat "$err"))"
out=$(ctl status); code=$?
[[ $code == 1 ]] || fail "status before the start: exit 1 (was $code)"

(cd "$(dirname "$program")" && wine "$program" --simulate </dev/null >/dev/null 2>&1) &
runner=$!
for _ in $(seq 1 300); do
  out=$(ctl --json status) && break
  sleep 0.1
done
[[ "$out" == *'"device":true'* && "$out" == *'"preset":1,'* ]] || fail "--json status: device, preset 1 (was: $out)"
text=$(ctl status)
[[ "$text" == *$'\npreset 1\n'* && "$text" == *$'\neffect none\n'* ]] || fail "status as text (was: $text)"
watched=$(mktemp)
trap 'rm -f "$err" "$watched"' EXIT
wine "$ctl" --json watch </dev/null >"$watched" 2>/dev/null &
watcher=$!
for _ in $(seq 1 100); do [[ -s "$watched" ]] && break; sleep 0.1; done
ctl preset 2 >/dev/null || fail "preset 2: exit 0 (was $?: $(cat "$err"))"
out=$(ctl --json status)
[[ "$out" == *'"preset":2,'* ]] || fail "status after preset 2 (was: $out)"
for _ in $(seq 1 100); do grep -q '"preset":2,' "$watched" && break; sleep 0.1; done
grep -q '"preset":1,' "$watched" && grep -q '"preset":2,' "$watched" ||
  fail "watch prints the status, then the change to preset 2 (was: $(cat "$watched"))"
ctl quit >/dev/null || fail "quit: exit 0 (was $?: $(cat "$err"))"
for _ in $(seq 1 200); do kill -0 "$runner" 2>/dev/null || break; sleep 0.1; done
kill -0 "$runner" 2>/dev/null && { fail "Aurivo.exe ends after quit"; kill "$runner"; }
for _ in $(seq 1 100); do kill -0 "$watcher" 2>/dev/null || break; sleep 0.1; done
kill -0 "$watcher" 2>/dev/null && { fail "watch ends with the program"; kill "$watcher"; }
ctl status >/dev/null; code=$?
[[ $code == 1 ]] || fail "status after quit: exit 1 (was $code)"
[[ $failed == 0 ]] && echo "aurivoctl.exe check passed"
exit "$failed"
