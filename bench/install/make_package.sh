#!/bin/sh
# Builds the benchmark's inputs in OUT from the machine's own program files:
#   data/bin      140 programs and libraries of 256 KiB to 1 MiB (Wine's PE files)
#   data/include   50 C headers (mingw-w64's largest below 400 KiB)
#   data/res       10 fonts and code page tables (Wine's)
# about 100 MiB in all, then deflated.zip and stored.zip of them for setup, and
# nsis-zlib.exe and nsis-stored.exe, silent NSIS installers of the same files.
set -e
out=$1
pe=/usr/lib/i386-linux-gnu/wine/i386-windows
headers=/usr/share/mingw-w64/include
resources=/usr/share/wine
data=$out/data
if [ ! -f "$out/.data-ready" ]; then
    rm -rf "$data"
    mkdir -p "$data/bin" "$data/include" "$data/res"
    find "$pe" -maxdepth 1 \( -name '*.dll' -o -name '*.exe' \) -size +256k -size -1024k | sort | head -n 140 |
        while read -r f; do cp "$f" "$data/bin/"; done
    find "$headers" -name '*.h' -size -400k -printf '%s %p\n' | sort -rn | head -n 50 | cut -d' ' -f2- |
        while read -r f; do cp "$f" "$data/include/"; done
    find "$resources/fonts" "$resources/nls" -type f -printf '%s %p\n' | sort -rn | head -n 10 | cut -d' ' -f2- |
        while read -r f; do cp "$f" "$data/res/"; done
    touch "$out/.data-ready"
fi

cd "$data"
rm -f "$out/deflated.zip" "$out/stored.zip"
zip -q -X -r "$out/deflated.zip" bin include res
zip -q -X -r -0 "$out/stored.zip" bin include res

for kind in zlib stored; do
    if [ "$kind" = zlib ]; then compression="SetCompressor zlib"; else compression="SetCompress off"; fi
    cat > "$out/nsis-$kind.nsi" <<EOF
Name "Bench"
OutFile "$out/nsis-$kind.exe"
InstallDir "\$TEMP\\nsis-bench"
RequestExecutionLevel user
SilentInstall silent
$compression
Section
  SetOutPath "\$INSTDIR\\bin"
  File "$data/bin/*.*"
  SetOutPath "\$INSTDIR\\include"
  File "$data/include/*.*"
  SetOutPath "\$INSTDIR\\res"
  File "$data/res/*.*"
SectionEnd
EOF
    makensis -V1 "$out/nsis-$kind.nsi"
done
printf 'files: %s, bytes: %s\n' "$(find "$data" -type f | wc -l)" "$(du -sb "$data" | cut -f1)"
