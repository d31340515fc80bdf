#!/usr/bin/env bash
# Fetches the web build's libraries as Debian source packages and builds them
# with emcc into build/web-deps/prefix. Each library is built once; delete its
# stamp (or the folder) to build it again.
#
# With no PREFIX_ROOT and no build/web-deps yet (a fresh clone, a CI
# machine), build/web-deps becomes a link to a folder of the user's cache
# named by the build's inputs (this script, emcc, the release the sources
# come from, the packages it copies), so every clone on the machine shares
# one build of each set of inputs: ${RINGFOLIO_CACHE:-~/.cache/ringfolio}.
# Usage: scripts/web-deps.sh [PREFIX_ROOT]
#        scripts/web-deps.sh --cache-dir   (prints that folder)
set -Eeuo pipefail
cd "$(dirname "$0")/.."
cache_dir() {
  local versions
  versions=$(dpkg-query -W -f='${Package} ${Version}\n' libgtest-dev libglm-dev nlohmann-json3-dev 2>/dev/null || true)
  local key
  key=$( { cat scripts/web-deps.sh; emcc --version 2>/dev/null | head -1; . /etc/os-release && echo "$VERSION_CODENAME"
           echo "$versions"; } | sha256sum | cut -c1-16)
  echo "${RINGFOLIO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/ringfolio}/web-deps-$key"
}
if [[ "${1:-}" == --cache-dir ]]; then
  cache_dir
  exit 0
fi
if [[ -z "${1:-}" && ! -e build/web-deps && ! -L build/web-deps ]]; then
  cached="$(cache_dir)"
  mkdir -p "$cached" build
  ln -s "$cached" build/web-deps
  echo "web-deps: build/web-deps -> $cached"
fi
root="$(realpath -m "${1:-build/web-deps}")"
prefix="$root/prefix"
src="$root/src"
apt_dir="$root/apt"
jobs="${JOBS:-$(nproc)}"
codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
mkdir -p "$prefix/include" "$prefix/lib" "$src" "$apt_dir"
log="$root/build.log"
: >"$log"
trap 'echo "web-deps: failed; the last lines of $log:" >&2; tail -30 "$log" >&2' ERR

for tool in emcc emcmake emconfigure emmake dpkg-source tclsh; do
  command -v "$tool" >/dev/null || { echo "web-deps: $tool is missing (scripts/deps.sh web)" >&2; exit 1; }
done

# A private deb-src list made from the machine's own sources, with its own
# state and cache folders: the machine's apt configuration is left alone.
apt_options=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list"
  -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State=$apt_dir/state"
  -o "Dir::State::status=/var/lib/dpkg/status"
  -o "Dir::Cache=$apt_dir/cache"
  -o "APT::Sandbox::User=root"
  -o "Debug::NoLocking=1"
)
fetch() {  # fetch SOURCE_PACKAGE: unpacks it under $src once
  local package="$1"
  if ! compgen -G "$src/$package-*/" >/dev/null; then
    if [[ ! -f "$apt_dir/state/lists/updated" ]]; then
      mkdir -p "$apt_dir/sources.list.d" "$apt_dir/state/lists/partial" "$apt_dir/cache/archives/partial"
      : >"$apt_dir/sources.list"
      for file in /etc/apt/sources.list.d/*.sources; do
        sed 's/^Types:.*/Types: deb-src/' "$file" >"$apt_dir/sources.list.d/$(basename "$file")"
      done
      if [[ -f /etc/apt/sources.list ]]; then
        sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$apt_dir/sources.list"
      fi
      apt-get "${apt_options[@]}" update -qq
      touch "$apt_dir/state/lists/updated"
    fi
    # The release's own version, not a point update: same source on every machine.
    (cd "$src" && apt-get "${apt_options[@]}" source -qq "$package/$codename" >/dev/null)
  fi
  compgen -G "$src/$package-*/" | head -1
}
stamp() { [[ -f "$root/$1.done" ]]; }
done_with() { touch "$root/$1.done"; echo "web-deps: $1 built"; }

# Debian's emscripten finds its JS tools (acorn) among Debian's node modules,
# which a node from elsewhere does not search by itself.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
# The same optimisation for every library; no threads anywhere.
export CFLAGS="-Os"
export CXXFLAGS="-Os"
cmake_web() {  # cmake_web SOURCE BUILD [ARGS...]
  local source="$1" build="$2"; shift 2
  emcmake cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF -Wno-dev "$@" >>"$log" 2>&1
  cmake --build "$build" -j "$jobs" >>"$log"
  cmake --install "$build" >>"$log"
}

# compile_library NAME FLAGS -- SOURCES...: every source compiled in
# parallel, then one archive lib/libNAME.a. CMake or configure would probe
# the toolchain first, each probe a wasm link: minutes of waiting on two cores.
compile_library() {
  local name="$1" flags="$2"; shift 3
  local build="$root/build/$name"
  rm -rf "$build" && mkdir -p "$build"
  printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c \
    'out="$1/o_$(echo "$2" | sed "s|.*/src/||; s|/|_|g").o"; emcc -Os $3 -c "$2" -o "$out"' \
    _ "$build" {} "$flags" >>"$log" 2>&1
  rm -f "$prefix/lib/lib$name.a"
  emar rcs "$prefix/lib/lib$name.a" "$build"/*.o
}

if ! stamp zlib; then
  dir="$(fetch zlib)"
  # Its CMake lists want win32/ (missing from Debian's tarball) and give the
  # shared and static targets one file name here; the library is small enough
  # to compile directly (without the gz* file functions, which nothing here uses).
  mkdir -p "$root/build/zlib"
  cp "$dir/zconf.h.in" "$root/build/zlib/zconf.h"
  for file in adler32 compress crc32 deflate infback inffast \
              inflate inftrees trees uncompr zutil; do
    emcc -Os -I"$root/build/zlib" -c "$dir/$file.c" -o "$root/build/zlib/$file.o"
  done
  emar rcs "$prefix/lib/libz.a" "$root/build/zlib"/*.o
  cp "$dir/zlib.h" "$root/build/zlib/zconf.h" "$prefix/include/"
  done_with zlib
fi

if ! stamp libpng; then
  dir="$(fetch libpng1.6)"
  # The configuration libpng ships for builds without its own scripts.
  cp "$dir/scripts/pnglibconf.h.prebuilt" "$dir/pnglibconf.h"
  sources=()
  for file in png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset \
              pngtrans pngwio pngwrite pngwtran pngwutil; do
    sources+=("$dir/$file.c")
  done
  compile_library png16 "-I$dir -I$prefix/include -DPNG_ARM_NEON_OPT=0" -- "${sources[@]}"
  cp "$dir/png.h" "$dir/pngconf.h" "$dir/pnglibconf.h" "$prefix/include/"
  done_with libpng
fi

if ! stamp freetype-lean; then
  dir="$(fetch freetype)"
  # The page draws one TrueType font, unhinted (its subset has no bytecode,
  # so the auto-hinter does what hinting there is), through the smooth
  # renderer: only those modules, and none of the options for other font
  # formats, compressed fonts, colour or variable fonts.
  config="$root/build/freetype-config/freetype/config"
  mkdir -p "$config"
  cat >"$config/ftmodule.h" <<'MODULES'
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
MODULES
  unwanted=(FT_CONFIG_OPTION_ENVIRONMENT_PROPERTIES FT_CONFIG_OPTION_USE_LZW FT_CONFIG_OPTION_USE_ZLIB
            FT_CONFIG_OPTION_POSTSCRIPT_NAMES FT_CONFIG_OPTION_ADOBE_GLYPH_LIST FT_CONFIG_OPTION_MAC_FONTS
            FT_CONFIG_OPTION_GUESSING_EMBEDDED_RFORK FT_CONFIG_OPTION_INCREMENTAL FT_CONFIG_OPTION_SVG
            TT_CONFIG_OPTION_EMBEDDED_BITMAPS TT_CONFIG_OPTION_COLOR_LAYERS TT_CONFIG_OPTION_POSTSCRIPT_NAMES
            TT_CONFIG_OPTION_SFNT_NAMES TT_CONFIG_OPTION_BYTECODE_INTERPRETER TT_CONFIG_OPTION_SUBPIXEL_HINTING
            TT_CONFIG_OPTION_GX_VAR_SUPPORT TT_CONFIG_OPTION_BDF AF_CONFIG_OPTION_CJK AF_CONFIG_OPTION_INDIC)
  sed -E "$(printf 's/^#define (%s)([[:space:]].*)?$/\/* #undef \\1 *\//;' "${unwanted[@]}")" \
    "$dir/include/freetype/config/ftoption.h" >"$config/ftoption.h"
  sources=("$dir"/src/base/{ftbase,ftbitmap,ftglyph,ftinit,ftsystem,ftdebug}.c
           "$dir"/src/{autofit/autofit,sfnt/sfnt,smooth/smooth,truetype/truetype}.c)
  compile_library freetype \
    "-I$root/build/freetype-config -I$dir/include -I$prefix/include -DFT2_BUILD_LIBRARY" \
    -- "${sources[@]}"
  mkdir -p "$prefix/include/freetype2"
  cp -r "$dir/include/ft2build.h" "$dir/include/freetype" "$prefix/include/freetype2/"
  cp "$config/ftmodule.h" "$config/ftoption.h" "$prefix/include/freetype2/freetype/config/"
  done_with freetype-lean
fi

if ! stamp sqlite-lean; then
  dir="$(fetch sqlite3)"
  build="$root/build/sqlite-lean"
  mkdir -p "$build"
  # Without the SQL and the interfaces the stores do not use. The grammar's
  # omissions must be known when the parser is generated, so the same list
  # goes to the amalgamation's make (it needs tclsh) and to the compiler.
  omit=(LOAD_EXTENSION DEPRECATED SHARED_CACHE PROGRESS_CALLBACK DECLTYPE UTF16 GET_TABLE JSON
        COMPLETE COMPILEOPTION_DIAGS DATETIME_FUNCS TRACE AUTHORIZATION WINDOWFUNC ALTERTABLE
        ANALYZE REINDEX EXPLAIN FOREIGN_KEY CTE INCRBLOB AUTOVACUUM TCL_VARIABLE)
  options="-DSQLITE_THREADSAFE=0 -DSQLITE_DEFAULT_MEMSTATUS=0 $(printf -- '-DSQLITE_OMIT_%s ' "${omit[@]}")"
  (cd "$build" && [[ -f sqlite3.c ]] || { "$dir/configure" --disable-tcl >>"$log" 2>&1 && make -j "$jobs" OPTS="$options" sqlite3.c >>"$log" 2>&1; })
  # shellcheck disable=SC2086  # the options are separate words
  emcc -Os $options -c "$build/sqlite3.c" -o "$build/sqlite3.o"
  emar rcs "$prefix/lib/libsqlite3.a" "$build/sqlite3.o"
  cp "$build/sqlite3.h" "$prefix/include/"
  done_with sqlite-lean
fi

if ! stamp sdl2-lean; then
  dir="$(fetch libsdl2)"
  # Against its own Emscripten configuration header (threads off), which
  # needs no probing.
  sources=()
  for folder in . atomic audio audio/dummy audio/disk audio/emscripten cpuinfo dynapi events file \
                filesystem/emscripten haptic haptic/dummy joystick joystick/emscripten \
                joystick/virtual hidapi loadso/dlopen locale locale/emscripten misc \
                misc/emscripten power power/emscripten render render/software render/opengles2 \
                sensor sensor/dummy stdlib libm thread thread/generic timer timer/unix video \
                video/emscripten video/yuv2rgb; do
    sources+=("$dir"/src/$folder/*.c)
  done
  # Lean: the game draws with GL itself, so none of SDL's software blitters,
  # RLE or YUV conversions.
  compile_library SDL2 "-I$dir/include -DSDL_LEAN_AND_MEAN=1 -Wno-everything" -- "${sources[@]}"
  mkdir -p "$prefix/include/SDL2"
  cp "$dir"/include/*.h "$prefix/include/SDL2/"
  done_with sdl2-lean
fi

# Header-only libraries and GoogleTest come from the machine's Debian packages.
if ! stamp headers; then
  cp -r /usr/include/glm /usr/include/nlohmann "$prefix/include/"
  done_with headers
fi
# With the same (WebAssembly) exceptions as the tests it runs.
if ! stamp gtest-wasm-eh; then
  CXXFLAGS="$CXXFLAGS -fwasm-exceptions" cmake_web /usr/src/googletest "$root/build/gtest-wasm-eh" \
    -Dgtest_disable_pthreads=ON -DINSTALL_GTEST=ON
  done_with gtest-wasm-eh
fi
