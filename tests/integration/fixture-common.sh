# Sourced by the fixture scripts after they set fixture_name.
#
# A fixture that cannot start skips its tests (exit 77) on a developer's machine, and fails
# (exit 1) under CI=true, where a skipped daemon would hide a missing install step.
fixture_unavailable() {
    if [ "${CI:-}" = true ]; then
        echo "$fixture_name: cannot start: $1" >&2
        exit 1
    fi
    echo "$fixture_name: skipped: $1" >&2
    exit 77
}
