#!/usr/bin/env bash
# Runs the tests of file names in the system's code page under Wine in four code pages:
# Western European (1252), Polish (1250), Russian (1251) and Japanese (932, whose letters
# of two bytes may end in the byte of "\"). Wine takes a program's ANSI code page from its
# locale (LC_ALL), one wineserver serving all four; the UTF-8 locales
# are made here into build/locales (localedef) and found through LOCPATH, so nothing is
# installed on the machine. Extra arguments go to ctest.
set -u
VX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$VX_ROOT/scripts/common.sh"
export LOCPATH="$VX_ROOT/build/locales"
mkdir -p "$LOCPATH"
for locale in en_US pl_PL ru_RU ja_JP; do
  [ -f "$LOCPATH/$locale.UTF-8/LC_CTYPE" ] && continue
  localedef -i "$locale" -f UTF-8 "$LOCPATH/$locale.UTF-8" 2>/dev/null
  [ -f "$LOCPATH/$locale.UTF-8/LC_CTYPE" ] || { echo "localedef could not make $locale.UTF-8" >&2; exit 1; }
done
rc=0
for locale in en_US pl_PL ru_RU ja_JP; do
  echo "== code page of $locale.UTF-8"
  LC_ALL="$locale.UTF-8" "$VX_ROOT/scripts/wine-ctest.sh" -R '^FilePaths\.|^CopyFileName\.|^CreateLibraryFile\.ACompileTakesNames|^VeldrimaxE2E\.CodePage$' "$@" || rc=1
done
exit $rc
