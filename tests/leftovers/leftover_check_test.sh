#!/usr/bin/env bash
# scripts/no-leftovers on commands that end what they start and on commands that leave
# processes behind in each way a test can: a plain child, a child that ignores SIGTERM, a
# daemon in a session of its own with a cleared environment, the children of a test killed by
# a signal, a cleared-environment child of a named parent. Every leftover must be named with
# its test, the status must say so, and all of them must be gone afterwards.
# Usage: leftover_check_test.sh PATH/TO/no-leftovers
set -u
check="${1:?path to no-leftovers}"
work=$(mktemp -d /tmp/leftover-check.XXXXXX)
trap 'rm -rf "$work"' EXIT
export TS_LEFTOVER_GRACE=1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# --- nothing left: the command's own status, nothing reported -----------------------------
for case in 'sleep 0.3 & wait; exit 0|0' 'sleep 0.3 & wait; exit 3|3' 'kill -TERM $$|143'; do
  "$check" sh -c "${case%|*}" >"$work/out" 2>&1
  rc=$?
  [ "$rc" -eq "${case#*|}" ] || fail "'${case%|*}' gave status $rc, expected ${case#*|}"
  grep -q 'outlived' "$work/out" && { cat "$work/out"; fail "'${case%|*}' reported leftovers"; }
done

# The command runs as it would without the check: a writer to a closed pipe dies of SIGPIPE
# (status 141), which it would not if the signal were ignored.
status=$("$check" bash -c 'yes | head -c 1 >/dev/null; echo "${PIPESTATUS[0]}"' 2>/dev/null)
[ "$status" = 141 ] || fail "under the check a writer to a closed pipe ended with '$status', expected 141"

# --- leftovers ------------------------------------------------------------------------------
# Each sleep gets a length of its own so that the report's lines can be told apart.
n=$((RANDOM + 100000))
fixture="
  TS_TEST_NAME=plain_child sleep $((n + 1)) &
  TS_TEST_NAME=ignores_term sh -c 'trap \"\" TERM; exec sleep $((n + 2))' &
  setsid env -i sh -c 'sleep $((n + 3)) &' </dev/null >/dev/null 2>&1
  TS_TEST_NAME=named_parent sh -c 'env -i sleep $((n + 4)) & wait' &
  TS_TEST_NAME=killed_test sh -c 'sleep $((n + 5)) & kill -KILL \$\$' &
  sleep 0.5
  exit 0"
"$check" sh -c "$fixture" >"$work/out" 2>&1
rc=$?
[ "$rc" -eq 1 ] || fail "a command that left processes behind gave status $rc, expected 1"
for expect in "sleep $((n + 1))  (test: plain_child)" "sleep $((n + 2))  (test: ignores_term)" \
    "sleep $((n + 3))  (test: not known" "sleep $((n + 4))  (test: named_parent)" \
    "sleep $((n + 5))  (test: killed_test)"; do
  grep -qF "$expect" "$work/out" || fail "the report does not name '$expect'"
done
grep -q 'they have been ended' "$work/out" || fail "the report does not say the leftovers were ended"
pids=$(sed -n 's/^ *pid \([0-9]*\):.*/\1/p' "$work/out")
[ -n "$pids" ] || fail "the report names no pid"
for pid in $pids; do
  if [ -e "/proc/$pid" ] && ! grep -q '^State:.*Z' "/proc/$pid/status" 2>/dev/null; then
    fail "pid $pid still runs: $(tr '\0' ' ' <"/proc/$pid/cmdline")"
    kill -KILL "$pid" 2>/dev/null
  fi
done

# A failing command with leftovers keeps its own status.
"$check" sh -c "sleep $((n + 6)) & exit 5" >"$work/out" 2>&1
rc=$?
[ "$rc" -eq 5 ] || fail "a failing command with a leftover gave status $rc, expected 5"
grep -qF "sleep $((n + 6))" "$work/out" || fail "the failing command's leftover is not named"

if [ "$failures" -ne 0 ]; then
  echo "--- last report:"; cat "$work/out"
  exit 1
fi
echo "ok: every leftover was named with its test and ended"
