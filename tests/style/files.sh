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

# `files_in_language EXTENSION SHEBANG`: the project's files named
# *.EXTENSION, and those whose first line matches the extended regular
# expression SHEBANG (a #! line), sorted, one path a line.
files_in_language() {
    local extension=$1 shebang=$2 file first
    while IFS= read -r file; do
        first=""
        IFS= read -r first <"$file" || true
        if [[ $file == *."$extension" || $first =~ $shebang ]]; then echo "$file"; fi
    done < <(project_files '*' | sort)
}
