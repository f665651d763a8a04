/*
 * Holds one completion script template per shell and fills in the program name, a function name
 * and the request command. The scripts share one protocol: they run the program with the request
 * command and the words up to the cursor, strip the last output line as a numeric directive, and
 * treat the lines before it as candidates with optional tab-separated descriptions. A change to
 * the reply format or to the directive bits in completion.h must therefore be carried into all
 * four templates.
 */
#include "cli/completion.h"

namespace quillet::cli {
namespace {

// Fills @PROG@ (the program), @FUNC@ (a shell-safe function name) and @REQ@ (the request
// command) into a script template.
std::string Fill(std::string_view tmpl, std::string_view program, bool descriptions) {
  std::string func;
  for (char c : program) {
    // Anything outside ASCII letters and digits becomes an underscore, so "my-tool" gives
    // "my_tool". Only the function name is altered; @PROG@ receives the name unchanged.
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    func += ok ? c : '_';
  }
  std::string_view req = descriptions ? kCompleteCmd : kCompleteNoDescCmd;
  std::string out;
  out.reserve(tmpl.size() + 256);
  // A single pass over the template: inserted text is never scanned again, so a program name that
  // contains a placeholder would not be expanded. Near the end, compare() sees a shorter piece,
  // which simply doesn't match.
  for (std::size_t i = 0; i < tmpl.size();) {
    if (tmpl.compare(i, 6, "@PROG@") == 0) {
      out += program;
      i += 6;
    } else if (tmpl.compare(i, 6, "@FUNC@") == 0) {
      out += func;
      i += 6;
    } else if (tmpl.compare(i, 5, "@REQ@") == 0) {
      out += req;
      i += 5;
    } else {
      // An "@" that starts no placeholder is copied like any other character, which shell code
      // such as ${names[@]} depends on.
      out += tmpl[i++];
    }
  }
  return out;
}

// The current word is passed separately so that it arrives even when empty. For "quillet page vi",
// COMP_CWORD is 2, the slice yields "page" and cur is "vi". COMP_TYPE 63 means bash is only
// listing choices, so descriptions may be shown; otherwise bare names are returned, because bash
// would insert the decoration into the command line. The custom raw string delimiter is needed
// because the script itself contains a parenthesis followed by a quote.
constexpr std::string_view kBash = R"SH(# bash completion for @PROG@

__@FUNC@_complete() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local out
    out=$("${COMP_WORDS[0]}" @REQ@ "${COMP_WORDS[@]:1:COMP_CWORD-1}" "$cur" 2>/dev/null) || return 0

    # The last line is ":<directive>"; the lines before it are "candidate<TAB>description".
    local directive=${out##*$'\n'}
    local candidates=""
    [[ $out == *$'\n'* ]] && candidates=${out%$'\n'*}
    directive=${directive#:}
    [[ $directive =~ ^[0-9]+$ ]] || return 0
    (( directive & 1 )) && return 0

    local line
    local -a names=() descs=()
    while IFS= read -r line; do
        [[ -z $line ]] && continue
        names+=("${line%%$'\t'*}")
        if [[ $line == *$'\t'* ]]; then descs+=("${line#*$'\t'}"); else descs+=(""); fi
    done <<< "$candidates"

    COMPREPLY=()
    if (( ${#names[@]} == 0 )); then
        if (( (directive & 4) == 0 )); then
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        fi
        return 0
    fi
    if (( ${#names[@]} > 1 )) && [[ ${COMP_TYPE:-} == 63 ]]; then
        # Listing several candidates (second TAB): show each with its description.
        local i width=0
        for line in "${names[@]}"; do (( ${#line} > width )) && width=${#line}; done
        for i in "${!names[@]}"; do
            if [[ -n ${descs[i]} ]]; then
                COMPREPLY+=("$(printf '%-*s  (%s)' "$width" "${names[i]}" "${descs[i]}")")
            else
                COMPREPLY+=("${names[i]}")
            fi
        done
    else
        COMPREPLY=("${names[@]}")
    fi
    (( directive & 2 )) && compopt -o nospace 2>/dev/null
    return 0
}

complete -F __@FUNC@_complete @PROG@
)SH";

// Zsh arrays start at 1, so words[2,CURRENT] skips the program and includes the word under the
// cursor. Colons in a name are escaped because _describe splits name from description at a colon:
// "a:b" is passed as "a\:b". The closing test supports both ways of loading: autoloaded from
// fpath, the file calls the function at once; sourced, it registers it with compdef.
constexpr std::string_view kZsh = R"SH(#compdef @PROG@
# zsh completion for @PROG@

_@FUNC@() {
    local out directive line name desc
    local -a lines completions
    out=$("${words[1]}" @REQ@ "${(@)words[2,CURRENT]}" 2>/dev/null) || return 1
    # The last line is ":<directive>"; the lines before it are "candidate<TAB>description".
    lines=("${(@f)out}")
    directive=${lines[-1]#:}
    [[ $directive == <-> ]] || return 1
    (( directive & 1 )) && return 1
    for line in "${(@)lines[1,-2]}"; do
        [[ -z $line ]] && continue
        name=${line%%$'\t'*}
        name=${name//:/\\:}
        if [[ $line == *$'\t'* ]]; then
            desc=${line#*$'\t'}
            completions+=("${name}:${desc}")
        else
            completions+=("${name}")
        fi
    done
    if (( ${#completions} )); then
        local -a opts=()
        (( directive & 2 )) && opts+=(-S '')
        # 64: the candidates stand for the word (IDs found by a title), not continue it.
        (( directive & 64 )) && opts+=(-U)
        _describe -t @FUNC@ 'completions' completions "${opts[@]}"
        return
    fi
    (( directive & 4 )) || _files
}

if [[ ${zsh_eval_context[-1]} == loadautofunc ]]; then
    _@FUNC@ "$@"
else
    compdef _@FUNC@ @PROG@
fi
)SH";

// The -opc tokens stop before the current word, which is fetched with -ct and passed last. Fish's
// switch compares strings rather than bits, so directive values are listed one by one, and a new
// bit may need new cases. The -f on the complete line turns off fish's own file completion, so the
// function offers paths itself for directives 0 and 2.
constexpr std::string_view kFish = R"SH(# fish completion for @PROG@

function __@FUNC@_complete
    set -l tokens (commandline -opc)
    set -l current (commandline -ct)
    set -l program $tokens[1]
    set -e tokens[1]
    set -l out (command $program @REQ@ $tokens "$current" 2>/dev/null)
    or return
    test (count $out) -gt 0; or return
    # The last line is ":<directive>"; the lines before it are "candidate<TAB>description".
    set -l directive (string sub -s 2 -- $out[-1])
    set -e out[-1]
    switch $directive
        case 1 3 5 7
            return
    end
    if test (count $out) -eq 0
        switch $directive
            case 0 2
                __fish_complete_path "$current"
        end
        return
    end
    printf '%s\n' $out
end

complete -c @PROG@ -f -a '(__@FUNC@_complete)'
)SH";

// The element under the cursor is dropped from the arguments and sent once as $current. A lone
// argument is handled apart because the range 0..-1 would pick elements 0 and -1 instead of none.
// Before 7.3, PowerShell drops empty arguments to native programs, so a quoted pair stands in to
// keep the last position. The description falls back to the name because CompletionResult rejects
// an empty tooltip.
constexpr std::string_view kPowerShell = R"SH(# powershell completion for @PROG@

Register-ArgumentCompleter -Native -CommandName '@PROG@' -ScriptBlock {
    param($WordToComplete, $CommandAst, $CursorPosition)

    $elements = @($CommandAst.CommandElements |
        Where-Object { $_.Extent.StartOffset -lt $CursorPosition } |
        ForEach-Object { $_.ToString() })
    $program = $elements[0]
    $arguments = @()
    if ($elements.Count -gt 1) { $arguments = @($elements[1..($elements.Count - 1)]) }
    # The word under the cursor is passed separately, empty after a space.
    if ($WordToComplete -ne '' -and $arguments.Count -gt 0) {
        if ($arguments.Count -eq 1) { $arguments = @() }
        else { $arguments = @($arguments[0..($arguments.Count - 2)]) }
    }
    $current = $WordToComplete
    if ($current -eq '' -and $PSVersionTable.PSVersion -lt [version]'7.3') { $current = '""' }

    $out = @(& $program @REQ@ @arguments $current 2>$null)
    if ($out.Count -eq 0) { return }
    # The last line is ":<directive>"; the lines before it are "candidate<TAB>description".
    $directive = 0
    [int]::TryParse($out[-1].TrimStart(':'), [ref]$directive) | Out-Null
    if ($directive -band 1) { return }
    $candidates = @()
    if ($out.Count -gt 1) { $candidates = @($out[0..($out.Count - 2)]) }
    foreach ($line in $candidates) {
        $parts = $line -split "`t", 2
        $name = $parts[0]
        $desc = $name
        if ($parts.Count -gt 1 -and $parts[1] -ne '') { $desc = $parts[1] }
        [System.Management.Automation.CompletionResult]::new($name, $name, 'ParameterValue', $desc)
    }
}
)SH";

}  // namespace

std::string BashCompletionScript(std::string_view program, bool descriptions) {
  return Fill(kBash, program, descriptions);
}

std::string ZshCompletionScript(std::string_view program, bool descriptions) {
  return Fill(kZsh, program, descriptions);
}

std::string FishCompletionScript(std::string_view program, bool descriptions) {
  return Fill(kFish, program, descriptions);
}

std::string PowerShellCompletionScript(std::string_view program, bool descriptions) {
  return Fill(kPowerShell, program, descriptions);
}

}  // namespace quillet::cli
