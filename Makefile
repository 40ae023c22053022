# Front door. `make test` and `make demo` set up everything they need.
BUILD_LINUX := build/linux
BUILD_WIN32 := build/win32
JOBS ?= $(shell nproc)
# The desktop tests wait on the program's real timers far more than they
# compute: four of them side by side kept two cores about 15 % busy. So the
# jobs follow from what a test needs, not from the cores alone: a core
# carries four, each desktop test with its browser engine takes up to about
# 1 GiB, and beyond twelve the longest tests, not the jobs, set the time.
TEST_JOBS ?= $(shell n=$$(nproc); m=$$(awk '/^MemAvailable:/ { print int($$2 / 1048576) }' /proc/meminfo); \
  j=$$(( 4 * n )); [ $$j -le 12 ] || j=12; [ $$j -le $$m ] || j=$$m; [ $$j -ge 2 ] || j=2; echo $$j)
CMAKE_FLAGS ?= -DREDIV_WERROR=ON

.PHONY: setup build build-linux build-win32 test unit mutations demo run bench soak package package-win32 clean

setup:
	@bash scripts/setup.sh

build-linux: setup
	cmake -S . -B $(BUILD_LINUX) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DREDIV_BUILD_GTK=$(if $(wildcard platform/gtk/CMakeLists.txt),ON,OFF) \
	  $(if $(wildcard $(BUILD_WIN32)/RedivBot.exe),-DREDIV_WIN32_EXE=$(abspath $(BUILD_WIN32)/RedivBot.exe)) $(CMAKE_FLAGS)
	cmake --build $(BUILD_LINUX) -j $(JOBS)

build-win32: setup
	@if [ "$${REDIV_SKIP_WIN32:-0}" = 1 ]; then echo "build-win32: left out, as REDIV_SKIP_WIN32=1 asks"; \
	elif [ -x scripts/build-win32.sh ]; then bash scripts/build-win32.sh; fi

build: build-win32 build-linux

test: build
	ctest --test-dir $(BUILD_LINUX) --output-on-failure -j $(TEST_JOBS)

unit: build-linux
	ctest --test-dir $(BUILD_LINUX) --output-on-failure -L unit

# Brings back each mended fault of tests/mutations/ in a scratch copy and runs
# the tests that must catch it. Not part of `make test`: it takes long.
# ONLY=07,12 runs some of the patches; COPIES=n sets the copies side by side.
mutations: setup
	/usr/bin/python3 tests/mutations/run.py $(if $(ONLY),--only $(ONLY)) $(if $(COPIES),--copies $(COPIES)) $(MUTATIONS_FLAGS)

# build/linux/rediv-bot_<version>_<arch>.deb
package: build-linux
	cmake --build $(BUILD_LINUX) --target package

# build/win32/RedivBot-<version>-win32.zip
package-win32: build-win32
	cmake --build $(BUILD_WIN32) --target package-win32

demo: build-linux
	bash scripts/demo.sh

run: build-linux
	bash scripts/run.sh

bench: build-linux
	cmake --build $(BUILD_LINUX) --target rediv_bench
	$(BUILD_LINUX)/rediv_bench
	@if [ -x bench/real_desktop.sh ]; then bash bench/real_desktop.sh $(BUILD_LINUX); fi

soak: build-linux
	bash scripts/soak.sh $(or $(MINUTES),60) $(BUILD_LINUX)

clean:
	rm -rf build
