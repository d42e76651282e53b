# make run      installs what is missing, builds, and runs a program of the suite
# make test     installs what is missing, builds, and runs every test
# make install    PREFIX=/usr/local (and DESTDIR=): stripped programs, manual pages, documentation
# make uninstall  removes exactly what the last make install from this build installed
# make package    builds a Debian package (.deb) in the build directory
PREFIX ?= /usr/local
BUILD ?= build
JOBS ?= $(shell nproc)
# What make install installed: the files, then the directories it created.
INSTALL_RECORD ?= $(BUILD)/installed

.PHONY: all deps build run test install uninstall package bench clean

all: build

deps:
	@scripts/install-deps --check || scripts/install-deps

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_ARGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# A listing of the framework's own headers, sorted by name.
run: build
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

bench: deps
	cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DBRINDLE_BENCH=ON
	cmake --build $(BUILD)-bench -j $(JOBS)
	bench/run $(BUILD)-bench

clean:
	rm -rf $(BUILD) $(BUILD)-*
