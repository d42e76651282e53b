# make run      installs what is missing, builds, and runs a program of the suite
# make test     installs what is missing, builds, and runs every test
# make install  PREFIX=/usr/local
PREFIX ?= /usr/local
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps build run test install bench clean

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
	cmake --install $(BUILD) --prefix $(PREFIX)

bench: deps
	cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DBRINDLE_BENCH=ON
	cmake --build $(BUILD)-bench -j $(JOBS)
	bench/run $(BUILD)-bench

clean:
	rm -rf $(BUILD) $(BUILD)-*
