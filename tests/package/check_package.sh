#!/usr/bin/env bash
# Packs a build tree into a Debian package with its own CPack configuration and checks the package
# as a user would meet it: lintian finds no errors; it holds the tool, the plug-in module, the
# manual page (with its files, exit status and settings-file format), the desktop entry and icons,
# the README and settings guide, the copyright and changelog, the CLAP plug-in (and the LV2 bundle
# when the build makes one); its binaries carry no debug information; unpacked into a temporary
# root, its grindl runs and finds its module, lv2ls finds its plug-ins, man renders its page with
# every subcommand, and its desktop entry validates.
#
# Usage: check_package.sh BUILD_DIR WORK_DIR VERSION EXPECT_LV2(0|1)
set -euo pipefail
build=$1
work=$2
version=$3
expect_lv2=$4

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

rm -rf "$work"
mkdir -p "$work"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; echo "FAIL: cpack failed" >&2; exit 1; }
debs=("$work"/out/grindl_"$version"-*_*.deb)
[[ -f ${debs[0]} && ${#debs[@]} -eq 1 ]] || { ls -R "$work/out" >&2; echo "FAIL: no single grindl_$version-*.deb" >&2; exit 1; }
deb=${debs[0]}
echo "package: $deb"
dpkg-deb --field "$deb"

# lintian: errors fail the test; warnings and notes are shown.
echo "--- lintian"
lintian --fail-on error --display-info --tag-display-limit 0 "$deb" || fail "lintian reports errors"

# Control fields: computed runtime dependencies, section, maintainer.
[[ $(dpkg-deb -f "$deb" Section) == sound ]] || fail "Section is not sound"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libsndfile1 libcairo2; do
  [[ $depends == *"$lib "* ]] || fail "Depends lacks $lib: $depends"
done

# The file list.
list=$(dpkg-deb -c "$deb" | awk '{print $NF}')
has() { grep -qxE "$1" <<<"$list" || fail "package lacks $1"; }
has './usr/bin/grindl'
has './usr/lib/([a-z0-9_-]+/)?grindl/Grindl\.so'
has './usr/share/man/man1/grindl\.1\.gz'
has './usr/share/applications/grindl-live\.desktop'
for size in 16 32 48 64 128 256; do has "./usr/share/icons/hicolor/${size}x$size/apps/grindl\.png"; done
has './usr/share/doc/grindl/copyright'
has './usr/share/doc/grindl/changelog\.Debian\.gz'
has './usr/share/doc/grindl/README\.md\.gz'
has './usr/share/doc/grindl/settings-files\.md'
has './usr/lib/clap/Grindl\.clap'
has './usr/lib/vst3/Grindl\.vst3/Contents/x86_64-linux/Grindl\.so'
lv2=0
if [[ $expect_lv2 == 1 ]] || grep -q '^\./usr/lib/lv2/.' <<<"$list"; then
  lv2=1
  has './usr/lib/lv2/grindl\.lv2/manifest\.ttl'
fi

# Unpacked into a temporary root.
root=$work/root
dpkg-deb -x "$deb" "$root"
# The packed binaries carry no debug information.
for binary in "$root"/usr/bin/grindl "$root"/usr/lib/*/grindl/Grindl.so "$root"/usr/lib/grindl/Grindl.so \
  "$root"/usr/lib/lv2/grindl.lv2/*.so; do
  [[ -f $binary ]] || continue
  cmake -DOBJDUMP=objdump -DBINARY="$binary" -P "$(dirname "$0")/../support/CheckNoDebugSections.cmake" \
    >/dev/null || fail "$binary carries debug sections"
done
grindl=$root/usr/bin/grindl
[[ $("$grindl" --version) == "grindl $version" ]] || fail "grindl --version does not print 'grindl $version'"
module=$("$grindl" describe | sed -n 's/^module: \(.*\) (layer.*/\1/p') || true
[[ $module == "$root"/usr/lib/*/Grindl.so && -f $module ]] ||
  fail "grindl describe does not load the packaged module (got '$module')"
vst3=$("$grindl" info | sed -n 's/^VST3 bundle: //p') || true
[[ $vst3 == "$root/usr/lib/vst3/Grindl.vst3" ]] ||
  fail "grindl info does not find the packaged VST3 bundle (got '$vst3')"
if [[ $lv2 == 1 ]]; then
  plugins=$(LV2_PATH=$root/usr/lib/lv2 lv2ls) || true
  echo "--- lv2ls: $plugins"
  [[ -n $plugins ]] || fail "lv2ls finds no plug-in in the packaged bundle"
fi

page=$root/usr/share/man/man1/grindl.1.gz
text=$(MANWIDTH=100 man -l "$page" 2>"$work/man.err") || fail "man -l cannot render the page"
[[ ! -s $work/man.err ]] || { cat "$work/man.err" >&2; fail "man -l complains"; }
warnings=$(man --warnings -l "$page" 2>&1 >/dev/null) || true
[[ -z $warnings ]] || fail "groff warns about the page: $warnings"
subcommands=$("$grindl" --help | sed -n '/^Subcommands:/,$s/^  \([a-z][a-z0-9-]*\) .*/\1/p')
[[ -n $subcommands ]] || fail "grindl --help lists no subcommands"
for sub in $subcommands; do
  grep -q "^   grindl $sub " <<<"$text" || fail "the manual page has no section for grindl $sub"
done
# (man justifies lines, so words may stand apart by more than one space)
grep -A2 "^DESCRIPTION" <<<"$text" | grep -qE "Grindl +is +a +drive +pedal" ||
  fail "the manual page's DESCRIPTION does not open with the description paragraph"
# What a reader of the page looks for beside the commands: where the remembered settings live,
# what the exit status means, and how a settings file is written.
for section in FILES "EXIT STATUS" "SETTINGS FILES"; do
  grep -q "^$section" <<<"$text" || fail "the manual page has no $section section"
done
sed -n '/^FILES/,/^[A-Z]/p' <<<"$text" | grep -q 'live\.settings' ||
  fail "the manual page's FILES does not name the live settings file"
sed -n '/^SETTINGS FILES/,/^[A-Z]/p' <<<"$text" | grep -q 'Footswitch = ' ||
  fail "the manual page's SETTINGS FILES does not show a settings file"
grep -q '^Footswitch = ' "$root/usr/share/doc/grindl/settings-files.md" ||
  fail "the settings guide does not show a settings file"
for example in "grindl render --preset" "--out-dir" "grindl live" "grindl plot" "urn:quarnel:grindl:stereo"; do
  sed -n '/^EXAMPLES/,/^[A-Z]/p' <<<"$text" | grep -qE -e "${example// / +}" ||
    fail "the manual page's EXAMPLES has no '$example'"
done

desktop-file-validate "$root/usr/share/applications/grindl-live.desktop" ||
  fail "desktop-file-validate rejects grindl-live.desktop"
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/grindl-live.desktop")
[[ $exec_line == "grindl live "* ]] || fail "the desktop entry does not run grindl live (Exec=$exec_line)"
grep -qx live <<<"$subcommands" || fail "the desktop entry runs grindl live, but this grindl has no 'live' subcommand"
# Every option the menu passes is one this grindl live takes.
for option in ${exec_line#grindl live }; do
  "$grindl" live --help | grep -q -- "^ *$option\b" ||
    fail "the desktop entry passes $option, which grindl live does not take"
done
# The launcher recommends a server for grindl live: PipeWire's JACK library, or JACK itself,
# named so that an installed JACK 2 (jackd2) satisfies the recommendation as it is.
recommends=$(dpkg-deb -f "$deb" Recommends)
[[ $recommends == *pipewire-jack* && $recommends == *jackd2* ]] ||
  fail "the package does not recommend pipewire-jack or jackd2 (Recommends: $recommends)"
# Where a JACK server or PipeWire's JACK library is installed, apt installs nothing more for the
# recommendation (its simulation of installing the package pulls in no PipeWire and no JACK).
if dpkg-query -W -f '${Status}\n' jackd2 pipewire-jack 2>/dev/null | grep -q 'install ok installed'; then
  plan=$(apt-get install --simulate --no-download "$deb" 2>&1) || fail "apt-get cannot plan to install the package: $plan"
  pulled=$(grep -E '^Inst (pipewire|jackd|libjack|wireplumber)' <<<"$plan" || true)
  [[ -z $pulled ]] || fail "installing the package beside an installed JACK server pulls in: $pulled"
fi
for size in 16 32 48 64 128 256; do
  file -b "$root/usr/share/icons/hicolor/${size}x$size/apps/grindl.png" |
    grep -q "^PNG image data, $size x $size," || fail "the ${size}x$size icon is not a $size x $size PNG"
done

if ((failures > 0)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package checks passed"
