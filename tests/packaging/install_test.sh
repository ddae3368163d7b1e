#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks the installed copy: the
# layout, that the installed korvex-cli finds the standard headers in
# share/korvex, and that the desktop files pass their validators.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || {
  cat "$work/install.log" >&2
  echo "FAIL: cmake --install" >&2
  exit 1
}

expected=(
  bin/korvex-cli
  share/korvex/std.ivh share/korvex/stditems.ivh share/korvex/stdpoke.ivh
  share/korvex/stdattacks.ivh share/korvex/new.ivt share/korvex/Gapscan-Readme.txt
  share/doc/korvex/copyright share/doc/korvex/changelog.gz
  share/applications/io.korvex.Korvex.desktop share/applications/io.korvex.Gapscan.desktop
  share/mime/packages/korvex.xml
  share/icons/hicolor/scalable/apps/korvex.svg share/icons/hicolor/scalable/apps/gapscan.svg
  share/icons/hicolor/scalable/mimetypes/text-x-ivrel-code.svg
  share/icons/hicolor/scalable/mimetypes/text-x-ivrel-header.svg
  share/icons/hicolor/scalable/mimetypes/text-x-ivrel-template.svg
  share/metainfo/io.korvex.Korvex.metainfo.xml
)
# The Qt programs are part of the layout when the build has them.
[ -x "$build/bin/korvex" ] && expected+=(bin/korvex)
[ -x "$build/bin/gapscan" ] && expected+=(bin/gapscan)
for file in "${expected[@]}"; do
  [ -f "$prefix/$file" ] || fail "not installed: $file"
done
ls "$prefix"/share/korvex/*.ivt | grep -qv '/new\.ivt$' || fail "no script templates in share/korvex"
# Data lives in share/korvex only: nothing beside the installed programs but programs.
for file in "$prefix"/bin/*; do
  [ -x "$file" ] || fail "not a program in bin: ${file#"$prefix"/}"
done

# The installed korvex-cli, run from elsewhere, finds stditems.ivh in share/korvex.
cli=$prefix/bin/korvex-cli
rom=$work/test.gba
head -c 4096 /dev/zero | tr '\0' '\377' >"$rom"
printf 'BPRE' | dd of="$rom" bs=1 seek=$((0xAC)) conv=notrunc status=none
printf '#include stditems.ivh\n#org 0x200\ncheckitem ITEM_POTION 0x1\nend\n' >"$work/script.ivc"
(
  cd "$work"
  if ! "$cli" compile --no-log "$rom" "$work/script.ivc" >"$work/compile.out" 2>&1; then
    cat "$work/compile.out" >&2
    exit 1
  fi
) || fail "the installed korvex-cli did not compile a script that includes stditems.ivh"
# checkitem 0x000D (ITEM_POTION) 0x0001, then end
bytes=$(od -An -tx1 -j $((0x200)) -N 6 "$rom" | tr -d ' \n')
[ "$bytes" = "470d00010002" ] ||
  fail "compiled bytes at 0x200 are $bytes, not checkitem ITEM_POTION 0x1"
if (cd "$work" && "$cli" decompile --mode enhanced "$rom" 200 >"$work/decompiled.ivc" 2>"$work/decompile.err"); then
  grep -q '^#include stditems.ivh' "$work/decompiled.ivc" || fail "enhanced decompile lacks #include stditems.ivh"
  grep -q 'ITEM_POTION' "$work/decompiled.ivc" || fail "enhanced decompile lacks the name ITEM_POTION"
else
  cat "$work/decompile.err" >&2
  fail "the installed korvex-cli could not decompile in enhanced mode"
fi

# The programs answer --version and --help without a display, and exit 0.
for program in korvex korvex-cli gapscan; do
  [ -x "$prefix/bin/$program" ] || continue
  for option in --version --help; do
    if ! out=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$prefix/bin/$program" "$option" 2>&1); then
      fail "$program $option did not exit 0: $out"
    elif [ -z "$out" ]; then
      fail "$program $option printed nothing"
    fi
  done
done

# The copyright file is in Debian's machine-readable format; the changelog's
# newest entry is this version.
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$prefix/share/doc/korvex/copyright" || fail "copyright is not machine-readable"
version=$("$cli" --version | awk '{print $NF}')
zcat "$prefix/share/doc/korvex/changelog.gz" | head -n 1 | grep -q "^korvex ($version) " ||
  fail "changelog.gz does not start with version $version"

# The install itself refreshed the prefix's MIME database (when the tool is there).
if command -v update-mime-database >/dev/null; then
  grep -q ':text/x-ivrel-code:\*\.ivc$' "$prefix/share/mime/globs2" 2>/dev/null ||
    fail "cmake --install did not run update-mime-database on $prefix/share/mime"
fi

# The MIME package builds a database that maps the script extensions to our types.
if command -v update-mime-database >/dev/null; then
  mkdir -p "$work/mime/packages"
  cp "$prefix/share/mime/packages/korvex.xml" "$work/mime/packages/"
  if update-mime-database "$work/mime" 2>"$work/mime.err"; then
    for pair in 'text/x-ivrel-code:\*\.ivc' 'text/x-ivrel-header:\*\.ivh' 'text/x-ivrel-template:\*\.ivt'; do
      grep -q ":$pair\$" "$work/mime/globs2" || fail "globs2 lacks $pair"
    done
  else
    cat "$work/mime.err" >&2
    fail "update-mime-database rejected korvex.xml"
  fi
else
  echo "SKIP: update-mime-database is not installed (package shared-mime-info)"
fi

if command -v desktop-file-validate >/dev/null; then
  for entry in "$prefix"/share/applications/*.desktop; do
    desktop-file-validate "$entry" || fail "desktop-file-validate: ${entry##*/}"
  done
else
  echo "SKIP: desktop-file-validate is not installed (package desktop-file-utils)"
fi

if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$prefix/share/metainfo/io.korvex.Korvex.metainfo.xml" ||
    fail "appstreamcli validate: io.korvex.Korvex.metainfo.xml"
else
  echo "SKIP: appstreamcli is not installed (package appstream)"
fi

for name in korvex korvex-cli gapscan; do
  man_page=$(ls "$prefix"/share/man/man1/$name.1* 2>/dev/null | head -n 1)
  if [ -z "$man_page" ]; then
    fail "not installed: share/man/man1/$name.1"
  elif command -v man >/dev/null; then
    warnings=$(MANWIDTH=80 man --warnings -l "$man_page" 2>&1 >/dev/null) || true
    [ -z "$warnings" ] || fail "${man_page##*/}: $warnings"
    MANWIDTH=80 man -l "$man_page" 2>/dev/null | grep -q "$name" || fail "${man_page##*/} shows no text"
  fi
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "installed layout OK"
