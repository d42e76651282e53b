# make run      installs what is missing, builds the nine programs, and runs one
# make test     installs what is missing, builds everything, and runs every test
# make install    PREFIX=/usr/local (and DESTDIR=): stripped programs, manual pages, documentation
# make uninstall  removes exactly what the last make install from this build installed
# make package    builds a Debian package (.deb) in the build directory
# make windows       cross-builds the programs for Windows: build-windows/bin/*.exe
# make test-windows  runs the Windows build's tests and the programs' end-to-end
#                    tests under wine (the end-to-end tests come from the Linux build)
PREFIX ?= /usr/local
BUILD ?= build
JOBS ?= $(shell nproc)
# What make install installed: the files, then the directories it created.
INSTALL_RECORD ?= $(BUILD)/installed

.PHONY: all deps build programs run test install uninstall package bench clean windows test-windows

all: build

deps:
	@scripts/install-deps --check || scripts/install-deps

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_ARGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# Only the programs: the tests, probes, fuzzers and benchmarks wait for make test.
programs: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target programs

# A listing of the framework's own headers, sorted by name.
run: programs
	$(BUILD)/bin/vult /on "common/*.h"

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

install: build
	BRINDLE_INSTALL_RECORD=$(abspath $(INSTALL_RECORD)-directories.txt) DESTDIR=$(DESTDIR) \
	  cmake --install $(BUILD) --prefix $(PREFIX) --strip
	sed 's|^|$(DESTDIR)|' $(BUILD)/install_manifest.txt > $(INSTALL_RECORD)-files.txt

# Directories go deepest first, and only while empty: what someone else put
# there since stays, with the directories that hold it.
uninstall:
	@test -f $(INSTALL_RECORD)-files.txt || { echo "Nothing installed from $(BUILD)" >&2; exit 1; }
	xargs -r -d '\n' rm -f -- < $(INSTALL_RECORD)-files.txt
	sort -r $(INSTALL_RECORD)-directories.txt | xargs -r -d '\n' rmdir --ignore-fail-on-non-empty --
	rm -f $(INSTALL_RECORD)-files.txt $(INSTALL_RECORD)-directories.txt

package: build
	cd $(BUILD) && cpack -G DEB

# The Windows build: libvterm and libdeflate from Debian's source packages,
# unpacked into the build directory, GoogleTest from its Debian source, all
# built with the cross compiler.
WINDOWS_BUILD ?= build-windows
WINDOWS_SOURCES = libvterm libdeflate

$(WINDOWS_BUILD)/%-source/debian/control: | deps
	rm -rf $(WINDOWS_BUILD)/$*-fetch
	mkdir -p $(WINDOWS_BUILD)/$*-fetch
	cd $(WINDOWS_BUILD)/$*-fetch && apt-get source --download-only $* >/dev/null 2>&1 && \
	  dpkg-source --no-check -x *.dsc unpacked >/dev/null
	rm -rf $(WINDOWS_BUILD)/$*-source
	mv $(WINDOWS_BUILD)/$*-fetch/unpacked $(WINDOWS_BUILD)/$*-source
	rm -rf $(WINDOWS_BUILD)/$*-fetch

$(WINDOWS_BUILD)/CMakeCache.txt: | deps $(WINDOWS_SOURCES:%=$(WINDOWS_BUILD)/%-source/debian/control)
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DBRINDLE_VTERM_SOURCE=$(abspath $(WINDOWS_BUILD)/libvterm-source) \
	  -DBRINDLE_DEFLATE_SOURCE=$(abspath $(WINDOWS_BUILD)/libdeflate-source) $(WINDOWS_CMAKE_ARGS)

windows: deps $(WINDOWS_BUILD)/CMakeCache.txt
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

# One wineserver for the whole run (a fresh one per program would make the
# tests many times slower), in a prefix of the build directory's own.
test-windows: windows build
	scripts/test-windows $(WINDOWS_BUILD) $(BUILD) $(JOBS)

bench: deps
	cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DBRINDLE_BENCH=ON
	cmake --build $(BUILD)-bench -j $(JOBS)
	bench/run $(BUILD)-bench

clean:
	rm -rf $(BUILD) $(BUILD)-*
