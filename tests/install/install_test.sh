#!/usr/bin/env bash
# Installs the build into a fresh prefix and uses the installed tree as a desktop would:
# the tools run from there with nothing of the build in their environment, find the
# plug-in module beside themselves (also once the tree is moved elsewhere) and their
# fonts (the demo's text is drawn exactly as the build's exporter draws it), the manual
# pages are in place, the desktop entry is valid, the MIME database takes the type, and
# the thumbnailer's Exec line, filled in as a file manager fills it, writes a thumbnail.
#
#   install_test.sh BUILD_DIR DEMO.qvn DEMO_WAV_DIR
set -euo pipefail
build=$1
demo=$2
sounds=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "install test: $*" >&2
    exit 1
}

cmake --install "$build" --prefix "$work/prefix" >/dev/null
prefix=$work/prefix
for file in bin/qvninfo bin/qvnplay bin/qvnexport bin/qvnpack bin/qvnthumb lib/qvn/npqvn16.so \
    share/man/man1/qvninfo.1 share/man/man1/qvnplay.1 share/man/man1/qvnexport.1 \
    share/man/man1/qvnpack.1 share/man/man1/qvnthumb.1 share/mime/packages/qvn.xml \
    share/applications/qvnplay.desktop share/thumbnailers/qvn.thumbnailer; do
    [ -f "$prefix/$file" ] || fail "$file is not installed"
done
grep -q '^\.TH QVNEXPORT "\?1' "$prefix/share/man/man1/qvnexport.1" || fail "qvnexport.1 is no manual page"
grep -q -- '-url' "$prefix/share/man/man1/qvnexport.1" || fail "qvnexport.1 lacks the options"
grep -q 'type="video/qvn"' "$prefix/share/mime/packages/qvn.xml" || fail "no video/qvn in qvn.xml"
grep -q 'pattern="\*.qvn"' "$prefix/share/mime/packages/qvn.xml" || fail "no *.qvn glob in qvn.xml"
grep -qx 'MimeType=video/qvn;' "$prefix/share/applications/qvnplay.desktop" || fail "the desktop entry lacks the MIME type"
grep -qx 'Exec=qvnthumb -s %s %i %o' "$prefix/share/thumbnailers/qvn.thumbnailer" || fail "the thumbnailer's Exec line"
desktop-file-validate "$prefix/share/applications/qvnplay.desktop" || fail "the desktop entry is not valid"
# The desktop's MIME database takes the type, and names files by the glob.
update-mime-database "$prefix/share/mime" || fail "update-mime-database refuses qvn.xml"
grep -qx 'video/qvn:\*.qvn' "$prefix/share/mime/globs" || fail "no *.qvn glob in the MIME database"

# The programs as a desktop session starts them: a bare environment, PATH with the tree.
run() {
    env -i HOME="$work" PATH="$1/bin:/usr/bin:/bin" "${@:2}"
}
mkdir -p "$work/files"
cp "$demo" "$work/files/demo.qvn"
cp -r "$sounds" "$work/files/demo_WAV"
for tool in qvninfo qvnplay qvnexport qvnpack qvnthumb; do
    run "$prefix" "$tool" --version | grep -q "^$tool " || fail "$tool --version"
done
run "$prefix" qvninfo "$work/files/demo.qvn" >/dev/null || fail "the installed qvninfo"

# The demo exported by the installed exporter and by the build's: the same frames, so the
# installed tools found the module and the same fonts.
run "$prefix" qvnexport "$work/files/demo.qvn" -o "$work/installed/" --until-ms 1500 2>"$work/err" ||
    fail "the installed qvnexport: $(cat "$work/err")"
[ ! -s "$work/err" ] || fail "the installed qvnexport said: $(cat "$work/err")"
"$build/apps/qvnexport/qvnexport" "$work/files/demo.qvn" -o "$work/built/" --until-ms 1500 2>/dev/null
diff -r "$work/installed" "$work/built" >/dev/null || fail "the installed exporter draws other frames"

# Moved elsewhere, the tree still finds its module, and it is its own module it finds.
cp -a "$prefix" "$work/moved"
run "$work/moved" qvnexport "$work/files/demo.qvn" -o "$work/moved.png" --until-ms 500 2>/dev/null ||
    fail "the moved tree's exporter"
mv "$work/moved/lib/qvn/npqvn16.so" "$work/moved/lib/qvn/npqvn16.so.away"
if run "$work/moved" qvnexport "$work/files/demo.qvn" -o "$work/none.png" 2>"$work/err"; then
    fail "the moved tree's exporter played without the module beside it"
fi
grep -q "no plug-in for video/qvn in $work/moved/lib/qvn" "$work/err" || fail "$(cat "$work/err")"

# The thumbnailer as a file manager calls it: its Exec line with the size, the input path
# (with a space, as users name files) and the output path filled in.
exec_line=$(sed -n 's/^Exec=//p' "$prefix/share/thumbnailers/qvn.thumbnailer")
cp "$demo" "$work/files/my demo.qvn"
command=${exec_line//%s/256}
command=${command//%i/\'$work/files/my demo.qvn\'}
command=${command//%o/\'$work/thumb.png\'}
run "$prefix" sh -c "$command" || fail "the thumbnailer line: $command"
size=$(od -An -tu1 -j16 -N8 "$work/thumb.png" | tr -s ' ')
[ "$(head -c 8 "$work/thumb.png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "the thumbnail is no PNG"
# Width 256 and height 160 (the demo is 320 x 200), as big-endian words.
[ "$size" = " 0 0 1 0 0 0 0 160" ] || fail "the thumbnail's size is$size"
echo "install test: the installed tree works"
