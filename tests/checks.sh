# What every shell test shares: checks that count, and the summary that ends it.
# Sourced; a test ends with `report`.
passed=0
failed=0
check() {  # description, then a command that succeeds when the check holds
    local what=$1
    shift
    if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $what"; fi
}
same() { [[ "$1" == "$2" ]] || { printf '  got:      %q\n  expected: %q\n' "$1" "$2"; return 1; }; }
lacks() { [[ "$1" != *"$2"* ]] || { printf '  got: %s\n  has: %s\n' "$1" "$2"; return 1; }; }
has() { [[ "$1" == *"$2"* ]] || { printf '  got: %s\n  lacks: %s\n' "$1" "$2"; return 1; }; }
report() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}
