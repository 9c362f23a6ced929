#!/usr/bin/env bash
# Builds every library the browser build links, static and with emscripten, from Debian's source
# packages (apt-get source): each into a folder of its own in the cache, outside git, named after
# its source version and a hash of its recipe, so a new Debian version or a changed recipe builds
# it again and anything else is taken from the cache. Writes the cache's prefixes file: one
# install folder per line, for the CMake cross build.
#
#   scripts/web/build-libs.sh            cache: ${XDG_CACHE_HOME:-~/.cache}/pixelkeep-web
#   PIXELKEEP_WEB_CACHE=DIR              another cache folder
#   PIXELKEEP_WEB_JOBS=N                 parallel compile jobs (default: the processors, at most 4)
#
# Needs emscripten, dpkg-dev, tcl and apt source entries (scripts/setup --web installs them).
set -euo pipefail

cache=${PIXELKEEP_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pixelkeep-web}
processors=$(nproc)
jobs=${PIXELKEEP_WEB_JOBS:-$((processors < 4 ? processors : 4))}
mkdir -p "$cache"
# One build of the cache at a time (several checkouts on one machine share it).
exec 9>"$cache/.lock"
if ! flock -n 9; then
    echo "web libs: waiting for another build of $cache"
    flock 9
fi
# Debian's emscripten looks for its node modules there; this machine's node may not be Debian's.
export NODE_PATH=/usr/share/nodejs
emscripten=$(emcc --version | head -n 1)

# Flags every library is compiled with. C++ ones also keep exceptions working across the
# library boundary: the game catches what fmt and its own code throw.
cflags="-O2"
cxxflags="-O2 -fexceptions"

source_version() {
    local version
    version=$( (apt-cache showsrc "$1" 2>/dev/null || true) | awk '/^Version:/ {print $2}' | sort -V | tail -n 1)
    if [[ -z "$version" ]]; then
        echo "web libs: apt knows no source package $1 (are deb-src entries set up? scripts/web/deb-src.sh)" >&2
        return 1
    fi
    echo "$version"
}

# Runs CMake for a library under emscripten, finding its dependencies in the given prefixes.
em_cmake() {
    local dest=$1
    shift
    emcmake cmake -S . -B _build -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_FLAGS_RELEASE="$cflags" -DCMAKE_CXX_FLAGS_RELEASE="$cxxflags" \
        -DCMAKE_INSTALL_PREFIX="$dest" -DCMAKE_INSTALL_LIBDIR=lib -DBUILD_SHARED_LIBS=OFF \
        -DCMAKE_FIND_ROOT_PATH="$dep_roots" "$@"
    cmake --build _build --parallel "$jobs"
    cmake --install _build
}

build_zlib() {
    CFLAGS="$cflags" emconfigure ./configure --static --prefix="$1"
    emmake make -j"$jobs" libz.a
    emmake make install
}

build_png() {
    em_cmake "$1" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=OFF
}

build_freetype() {
    # Plain TrueType outlines are all the game's fonts need; zlib is the one of the build
    # (without it FreeType compiles in a copy of its own, which clashes with it at link).
    em_cmake "$1" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

build_sdl() {
    # The browser build is single-threaded.
    em_cmake "$1" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_PTHREADS=OFF -DSDL_TEST=OFF
}

build_sdlttf() {
    em_cmake "$1" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
}

build_sdlimage() {
    # PNG through libpng only: the game writes its screenshots as PNG and reads no images.
    local off=()
    for format in AVIF BMP GIF JPG JXL LBM PCX PNM QOI SVG TGA TIF WEBP XCF XPM XV; do
        off+=("-DSDL2IMAGE_$format=OFF")
    done
    em_cmake "$1" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
        -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SAVE=ON "${off[@]}"
}

build_box2d() {
    em_cmake "$1" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
}

build_fmt() {
    em_cmake "$1" -DFMT_TEST=OFF -DFMT_DOC=OFF
}

build_sqlite() {
    # The amalgamation is made by the source tree's own tools (tclsh) on this machine, then
    # compiled alone. One thread: the browser build has no other.
    mkdir -p _host
    (cd _host && ../configure --disable-shared >/dev/null && make sqlite3.c >/dev/null)
    emcc $cflags -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DQS=0 \
        -c _host/sqlite3.c -o sqlite3.o
    mkdir -p "$1/include" "$1/lib/pkgconfig"
    emar rcs "$1/lib/libsqlite3.a" sqlite3.o
    cp _host/sqlite3.h _host/sqlite3ext.h "$1/include/"
    local version
    version=$(sed -n 's/^#define SQLITE_VERSION *"\(.*\)"/\1/p' _host/sqlite3.h)
    printf 'prefix=%s\nName: SQLite\nDescription: SQL database engine\nVersion: %s\nLibs: -L${prefix}/lib -lsqlite3\nCflags: -I${prefix}/include\n' \
        "$1" "$version" >"$1/lib/pkgconfig/sqlite3.pc"
}

build_openssl() {
    # OpenSSL's own Configure with emscripten's compiler: no assembly, no threads, no shared
    # objects; only the libraries and their headers are installed.
    CC=emcc AR=emar RANLIB=emranlib ./Configure linux-generic32 no-asm no-threads no-shared \
        no-dso no-engine no-async no-sock no-tests no-ui-console no-afalgeng \
        --prefix="$1" --libdir=lib --openssldir="$1/ssl" -O2
    make -j"$jobs" build_libs
    make install_dev
}

# What the name rules use of ICU's data beyond what is built into its libraries (NFKC and its
# case folding, the spoof checker's confusables), taken out of the full data file into a
# small one.
icu_data_items="nfkc.nrm nfkc_cf.nrm confusables.cfu"

build_icu() {
    local top=$PWD
    # ICU builds its data with tools that run on this machine: a native build first.
    mkdir -p _host && (cd _host && "$top/source/configure" --disable-tests --disable-samples \
        --disable-extras --disable-icuio --disable-layoutex >/dev/null && make -j"$jobs" >/dev/null)

    mkdir -p _cross/lib _cross/bin && cd _cross
    emconfigure "$top/source/configure" --host=wasm32-unknown-linux --with-cross-build="$top/_host" \
        --prefix="$1" --enable-static --disable-shared --disable-tools --disable-tests \
        --disable-samples --disable-extras --disable-icuio --disable-layoutex \
        --with-data-packaging=static CFLAGS="$cflags" CXXFLAGS="$cxxflags"
    # Only the two libraries; the data library is the small one made below.
    emmake make -j"$jobs" -C stubdata
    emmake make -j"$jobs" -C common
    emmake make -j"$jobs" -C i18n
    emmake make -C common install
    emmake make -C i18n install

    local full name
    full=$(ls "$top"/source/data/in/icudt*l.dat)
    name=$(basename "$full" .dat)
    mkdir -p _data && cd _data
    local bin=$top/_host/bin
    export LD_LIBRARY_PATH=$top/_host/lib
    tr ' ' '\n' <<<"$icu_data_items" >items.txt
    "$bin/icupkg" -d . -x items.txt "$full"
    for item in $icu_data_items; do
        [[ -f $item ]] || { echo "ICU's data has no $item" >&2; return 1; }
    done
    "$bin/icupkg" -a items.txt -s . new "$name.dat"
    # The libraries look for the symbol without the byte order letter (icudt72_dat).
    "$bin/genccode" -d . "$name.dat"
    sed -i "s/\b${name}_dat\b/${name%[lb]}_dat/" "$name"_dat.c
    grep -q "\b${name%[lb]}_dat\b" "$name"_dat.c
    emcc $cflags -I"$1/include" -c "$name"_dat.c -o data.o
    emar rcs "$1/lib/libicudata.a" data.o
    cd "$top"

    local version
    version=$(sed -n 's/^#define U_ICU_VERSION "\(.*\)"/\1/p' source/common/unicode/uvernum.h)
    mkdir -p "$1/lib/pkgconfig"
    printf 'prefix=%s\nName: icu-uc\nDescription: ICU common\nVersion: %s\nLibs: -L${prefix}/lib -licuuc -licudata\nCflags: -I${prefix}/include\n' \
        "$1" "$version" >"$1/lib/pkgconfig/icu-uc.pc"
    printf 'prefix=%s\nName: icu-i18n\nDescription: ICU internationalisation\nVersion: %s\nRequires: icu-uc\nLibs: -L${prefix}/lib -licui18n\nCflags: -I${prefix}/include\n' \
        "$1" "$version" >"$1/lib/pkgconfig/icu-i18n.pc"
}

declare -A prefix
built=()

# lib NAME SOURCE-PACKAGE [DEPENDENCY...]: builds NAME with build_NAME in a fresh copy of the
# source package unless the cache holds this version built by this recipe.
lib() {
    local name=$1 source=$2
    shift 2
    local version
    version=$(source_version "$source")
    dep_roots=""
    local dep pkgconfig=""
    for dep in "$@"; do
        dep_roots+="${dep_roots:+;}${prefix[$dep]}"
        pkgconfig+="${pkgconfig:+:}${prefix[$dep]}/lib/pkgconfig"
    done
    local recipe
    recipe=$(declare -f "build_$name" em_cmake; echo "$cflags $cxxflags $emscripten $dep_roots")
    [[ $name == icu ]] && recipe+=" $icu_data_items"
    local key="$name-$(tr ':~+' '___' <<<"$version")-$(sha256sum <<<"$recipe" | cut -c 1-10)"
    local dest=$cache/$key
    prefix[$name]=$dest
    built+=("$dest")
    [[ -f "$dest/.built" ]] && return 0

    echo "web libs: building $name from Debian's $source $version (-j$jobs)"
    local work=$cache/work/$key
    rm -rf "$dest" "$work"
    mkdir -p "$work"
    # A mirror that drops a download now and then is no reason to fail the build.
    local attempt
    for attempt in 1 2 3; do
        rm -rf "${work:?}"/*
        (cd "$work" && apt-get source -qq --only-source "$source=$version" >download.log 2>&1) && break
        if [[ $attempt -eq 3 ]]; then
            cat "$work/download.log" >&2
            echo "web libs: apt-get source $source=$version failed" >&2
            return 1
        fi
        sleep $((attempt * 5))
    done
    local tree
    tree=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n 1)
    local log=$cache/work/$key.log
    local started=$SECONDS
    # A subshell of its own so that a failing step stops the recipe (set -e is off in a condition).
    local status=0
    set +e
    (
        set -e
        cd "$tree"
        EM_PKG_CONFIG_PATH="$pkgconfig" "build_$name" "$dest"
    ) >"$log" 2>&1
    status=$?
    set -e
    if [[ $status -ne 0 ]]; then
        tail -n 40 "$log" >&2
        echo "web libs: building $name failed; the whole log is $log" >&2
        return 1
    fi
    touch "$dest/.built"
    rm -rf "$work" "$log"
    # Older builds of this library are of no more use.
    local old
    for old in "$cache/$name"-[0-9]*; do
        [[ "$old" != "$dest" && -d "$old" ]] && rm -rf "$old"
    done
    echo "web libs: $name built in $((SECONDS - started)) s"
}

lib zlib zlib
lib png libpng1.6 zlib
lib freetype freetype zlib
lib sdl libsdl2
lib sdlttf libsdl2-ttf sdl freetype zlib
lib sdlimage libsdl2-image sdl png zlib
lib box2d box2d
lib fmt fmtlib
lib sqlite sqlite3
lib openssl openssl
lib icu icu

printf '%s\n' "${built[@]}" >"$cache/prefixes.new"
mv "$cache/prefixes.new" "$cache/prefixes"
echo "web libs: ready in $cache"
