# bash completion for velmora-cli
#
# Options complete as "--name" or "--name=VALUE"; after "--" only files are
# offered. Files with a video extension (the window's add dialog lists the
# same) and folders come first; other files only when none of those match.

_velmora_cli_videos='rm|rmvb|flv|swf|f4v|mov|qt|avi|mpg|mpeg|mod|tod|mts|ts|nut|h264|nsv|dv|m2t|m2ts|vob|dat|mkv|webm|mp4|m4v|3gp|3g2|3gpp|asf|wmv|wm|mxf|ogv|y4m'

# Files for "$1": folders and videos, else any file.
_velmora_cli_files() {
    local cur=$1 name
    local -a all=() videos=()
    mapfile -t all < <(compgen -f -- "$cur")
    for name in "${all[@]}"; do
        if [[ -d $name ]]; then
            videos+=("$name")
        else
            local ext=${name##*.}
            ext=${ext,,}
            [[ $name == *.* && $ext =~ ^($_velmora_cli_videos)$ ]] && videos+=("$name")
        fi
    done
    if ((${#videos[@]})); then
        COMPREPLY=("${videos[@]}")
    else
        COMPREPLY=("${all[@]}")
    fi
}

# Values of the option "$1" that start with "$2".
_velmora_cli_values() {
    local option=$1 cur=$2
    case $option in
        -o|--output|--keep-tree)
            mapfile -t COMPREPLY < <(compgen -d -- "$cur") ;;
        --files-from)
            mapfile -t COMPREPLY < <(compgen -f -- "$cur") ;;
        --if-exists)
            mapfile -t COMPREPLY < <(compgen -W "rename skip" -- "$cur") ;;
        -j|--jobs)
            mapfile -t COMPREPLY < <(compgen -W "1 2 3 4 6 8 12 16" -- "$cur") ;;
        *)
            return 1 ;;
    esac
}

_velmora_cli() {
    local cur prev i
    COMPREPLY=()
    # The word as typed, "=" and all (bash splits words at "=" for us).
    local line=${COMP_LINE:0:COMP_POINT}
    cur=${line##*[[:space:]]}
    prev=${COMP_WORDS[COMP_CWORD-1]}

    # After "--" every word is a file.
    for ((i = 1; i < COMP_CWORD; i++)); do
        if [[ ${COMP_WORDS[i]} == -- ]]; then
            _velmora_cli_files "$cur"
            return
        fi
    done

    if [[ $cur == --*=* ]]; then
        local option=${cur%%=*} value=${cur#*=}
        _velmora_cli_values "$option" "$value" || return
        # Where bash does not split at "=", the option goes with each value.
        if [[ $COMP_WORDBREAKS != *=* ]]; then
            COMPREPLY=("${COMPREPLY[@]/#/$option=}")
        fi
        return
    fi
    if [[ $prev == -* && $prev != *=* ]] && _velmora_cli_values "$prev" "$cur"; then
        return
    fi
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "-o --output= -q --quiet -v --verbose --probe --json \
            --files-from= -0 --if-exists= --keep-tree= -j --jobs= -n --dry-run --no-sync -h \
            --help --version --" -- "$cur")
        # An option that takes a value waits for it after its "=".
        if [[ ${#COMPREPLY[@]} == 1 && ${COMPREPLY[0]} == *= ]]; then
            compopt -o nospace 2>/dev/null
        fi
        return 0
    fi
    _velmora_cli_files "$cur"
}
complete -o filenames -F _velmora_cli velmora-cli
