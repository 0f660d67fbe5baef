#!/usr/bin/env bash
# Finds bare connections in the screen folders: a lambda or other functor
# wired with connect() runs outside the event guard, so an exception it
# throws leaves Qt's event loop and ends the host. Screens connect through
# ui::on (or pass ui::guarded(...)); a connection to a Qt slot of a Qt
# object (&QEventLoop::quit, say) throws nothing and passes.
#
#   check_connects.sh [source root]    exit 1 and a list when any is found
set -euo pipefail

root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
folders=(weighing labelling frame peripherals)

found=0
for folder in "${folders[@]}"; do
  dir="$root/$folder"
  [[ -d $dir ]] || continue
  while IFS= read -r -d '' file; do
    # Each connect( call with the text up to its closing parenthesis (a few
    # lines at most), comments dropped.
    while IFS= read -r hit; do
      [[ -n $hit ]] || continue
      echo "$hit"
      found=1
    done < <(awk -v file="${file#"$root"/}" '
      function report(line, text) { printf "%s:%d: bare connect: %s\n", file, line, text }
      {
        sub(/\/\/.*/, "")
        src[NR] = $0
      }
      END {
        for (i = 1; i <= NR; i++) {
          line = src[i]
          if (line !~ /(^|[^A-Za-z_:.>])(QObject::)?connect[ \t]*\(/) continue
          if (line ~ /disconnect[ \t]*\(/) continue
          # The call text, joined until its parentheses balance.
          call = line; depth = 0; j = i
          while (1) {
            tmp = call
            opens = gsub(/\(/, "(", tmp); closes = gsub(/\)/, ")", tmp)
            if (opens <= closes || j >= i + 12 || j >= NR) break
            j++; call = call " " src[j]
          }
          sub(/^.*connect[ \t]*\(/, "", call)
          # Guarded: the handler is wrapped.
          if (call ~ /ui::guarded[ \t]*\(/ || call ~ /(^|[^A-Za-z_])guarded[ \t]*\(/) continue
          # A lambda, std::bind or std::function handler is bare.
          if (call ~ /\[[^\]]*\][ \t]*(\(|\{|mutable)/ || call ~ /std::bind/ || call ~ /std::function/) {
            gsub(/[ \t]+/, " ", call)
            report(i, substr(call, 1, 100))
          }
        }
      }' "$file")
  done < <(find "$dir" -type f \( -name '*.cpp' -o -name '*.h' \) -not -path '*/tests/*' -print0 | sort -z)
done

if [[ $found -ne 0 ]]; then
  echo "Connect these through ui::on (platform/ui/include/ui/guard.h)." >&2
  exit 1
fi
echo "no bare connections in ${folders[*]}"
