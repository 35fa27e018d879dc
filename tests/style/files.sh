# shellcheck shell=bash
# The project's files, for the style checks: what git tracks and what it
# would (new files not yet added), never build/, what npm installed or
# anything .gitignore leaves out. Sourced; `project_files PATTERN...`
# prints one path a line.
project_files() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files --cached --others --exclude-standard -- "$@"
    else
        local names=()
        for pattern in "$@"; do names+=(-o -name "$pattern"); done
        # Outside a clone (no git, or a copy of the files): what the
        # .gitignore files leave out, by hand.
        find . \( -path ./build -o -path ./.git -o -name node_modules \) -prune -o -type f \( "${names[@]:1}" \) -print |
            sed 's|^\./||'
    fi
}
