# bash completion for STRIPTAG, colsift and repsift.
# Installed once per command under share/bash-completion/completions/.

# Appends the words of `compgen ARGS...` to COMPREPLY, one a line, without
# letting the shell expand them again (-? is a pattern to it).
_text_suite_add() {
  mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen "$@")
}

_striptag_complete() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=${COMP_WORDS[COMP_CWORD-1]}
  COMPREPLY=()
  # A value after "=": bash splits "--path=/x" into "--path", "=", "/x".
  local option="" value=""
  if [ "$cur" = "=" ]; then
    option=$prev
  elif [ "$prev" = "=" ] && [ "$COMP_CWORD" -ge 2 ]; then
    option=${COMP_WORDS[COMP_CWORD-2]} value=$cur
  elif [[ $cur == --*=* ]]; then
    option=${cur%%=*} value=${cur#*=}
  fi
  case $option in
    --accounting | --logfile | --FILES | --manifest | --memo | --output | --source | --HASHSET)
      _text_suite_add -f -- "$value"
      return ;;
    --path | --mirror)
      _text_suite_add -d -- "$value"
      return ;;
    --recurse | --reset | --stream | --verbose)
      _text_suite_add -W "ON OFF" -- "$value"
      return ;;
    --*) return ;;
  esac
  case $cur in
    --*)
      local long="--help --version --append --accounting= --logfile= --comment=
        --crc --delimeter= --exclude= --ext --FILE= --FILES= --follow --greater=
        --FILE_ID= --HASHSET= --hash --md5 --immediate --jobs= --lessthan= --manifest= --memo --memo=
        --mirror= --NAMEAFTER
        --newer= --noxml --xml --older= --output= --path= --pause --recurse
        --recurse= --reset --reset= --sha1 --sha2 --sha3 --sha5 --source=
        --stream --stream= --text --variable --verbose --verbose= --width="
      _text_suite_add -W "$long" -- "$cur"
      [[ ${COMPREPLY[0]-} == *= ]] && compopt -o nospace 2>/dev/null
      return ;;
    -* | +*)
      _text_suite_add -W "-p -f -x -r +r -w -W -M -o -O +o -v -1 +1 -n -N
        -t -T -m -z -Z -8 -88 -d -a -b -C -c -D -G -L -g -l -P -q -R -V -X -9
        -? -@ -.ini --help --version --noxml --recurse" -- "$cur"
      return ;;
  esac
  case $prev in
    -o | -O) _text_suite_add -W "stdout" -- "$cur"; _text_suite_add -f -- "$cur" ;;
    -1) _text_suite_add -f -- "$cur" ;;
    -w | -W | -d | -D | -G | -L | -g | -l | -C | -t | -T) ;;
    *)
      # Start directories, and patterns after -f or -x: directories and
      # names as a start for either.
      _text_suite_add -f -- "$cur" ;;
  esac
}

# colsift LIST (STRING... | FIELDFILE | -) and
# repsift REPORT (STRING... | STRINGSFILE | --ALL); $1 is the command.
_sift_complete() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  COMPREPLY=()
  case $COMP_CWORD in
    1) _text_suite_add -W "--help --version" -- "$cur"; _text_suite_add -f -- "$cur" ;;
    2)
      [ "$1" = repsift ] && _text_suite_add -W "--ALL" -- "$cur"
      _text_suite_add -f -- "$cur" ;;
  esac
}

complete -o filenames -F _striptag_complete STRIPTAG
complete -o filenames -F _sift_complete colsift COLSIFT repsift
