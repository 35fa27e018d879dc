#!/usr/bin/env bash
# The launcher ctest runs Windows programs through retries a test listing
# that Wine itself could not start, and nothing else: a program's own
# failure, or its run, is passed on as it is; but a run that ends with 0
# before GoogleTest's summary (its Wine server gone under it) fails. A stand-in `wine` plays each
# case, from a script of outcomes, one line per launch.
set -euo pipefail
emulator=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cat >"$work/bin/wine" <<'STANDIN'
#!/usr/bin/env bash
# Takes the next outcome: "unstartable", or "<status> <output>".
count=$(($(cat "$STANDIN_DIR/launches" 2>/dev/null || echo 0) + 1))
echo "$count" >"$STANDIN_DIR/launches"
outcome=$(sed -n "${count}p" "$STANDIN_DIR/outcomes")
if [ "$outcome" = unstartable ]; then
    printf 'Application could not be started, or no application associated with the specified file.\nShellExecuteEx failed: Internal error.\n\n'
    exit 1
fi
echo "${outcome#* }"
exit "${outcome%% *}"
STANDIN
chmod +x "$work/bin/wine"
export STANDIN_DIR=$work PATH="$work/bin:$PATH"

failures=0
# name | arguments after the program | outcomes, one per launch | status | first line out | launches
while IFS='|' read -r name arguments outcomes want_status want_output want_launches; do
    printf '%b' "$outcomes" >"$work/outcomes"
    rm -f "$work/launches"
    # shellcheck disable=SC2086
    "$emulator" test.exe $arguments >"$work/stdout" 2>"$work/stderr" && status=0 || status=$?
    output=$(head -n 1 "$work/stdout")
    launches=$(cat "$work/launches")
    if [ "$status" != "$want_status" ] || [ "$output" != "$want_output" ] || [ "$launches" != "$want_launches" ]; then
        echo "FAIL $name: status $status, output '$output', $launches launch(es);" \
            "wanted $want_status, '$want_output', $want_launches" >&2
        failures=$((failures + 1))
    fi
done <<'CASES'
a listing Wine could not start once is tried again|--gtest_list_tests|unstartable\n0 Suite.\n|0|Suite.|2
a listing Wine never starts fails after three tries|--gtest_list_tests|unstartable\nunstartable\nunstartable\nunstartable\n|1|Application could not be started, or no application associated with the specified file.|3
a listing's own failure is not tried again|--gtest_list_tests|1 no tests here\n0 Suite.\n|1|no tests here|1
a test run is never tried again|--gtest_filter=Suite.*|unstartable\n0 Suite.\n|1|Application could not be started, or no application associated with the specified file.|1
a test run's status and output are the program's|--gtest_filter=Suite.*|3 ran\n|3|ran|1
a test run with GoogleTest's summary passes|--gtest_filter=Suite.*|0 [  PASSED  ] 1 test.\n|0|[  PASSED  ] 1 test.|1
a test run ended with 0 before its summary fails|--gtest_filter=Suite.*|0 [ RUN      ] Suite.Case\n|1|[ RUN      ] Suite.Case|1
CASES
[ "$failures" -eq 0 ] && echo "all cases hold"
