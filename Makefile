# The two everyday commands are `make demo` and `make test`; the rest are for developers.
JOBS ?= $(shell nproc)
CTEST_ARGS ?=
# ctest under scripts/no-leftovers: a process a test started that outlives it fails the run.
CTEST = $(CURDIR)/scripts/no-leftovers ctest

.PHONY: all deps services build demo test test-asan test-tsan fuzz bench package format format-check clean

all: build

deps:
	@scripts/setup-deps

services: deps
	@scripts/services start

build: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)

demo: build services
	@scripts/demo

test: build services
	@cd build && $(CTEST) --output-on-failure -j $(JOBS) $(CTEST_ARGS)

test-asan: deps services
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  $(CTEST) --output-on-failure -j $(JOBS) $(CTEST_ARGS)

test-tsan: deps services
	@cmake --preset tsan >/dev/null
	@cmake --build --preset tsan -j $(JOBS)
	@cd build-tsan && TSAN_OPTIONS=suppressions=$(CURDIR)/tests/tsan.supp \
	  $(CTEST) --output-on-failure -j $(JOBS) -L threads $(CTEST_ARGS)

format:
	@scripts/check-format fix

format-check:
	@scripts/check-format

fuzz: deps
	@scripts/fuzz

bench: build services
	@scripts/bench

# The Debian packages (cmake/Package.cmake) into build/packages/.
package: build
	@rm -f build/packages/*.deb
	@cd build && cpack --config CPackConfig.cmake
	@ls -1 build/packages/*.deb

clean:
	rm -rf build build-debug build-asan build-tsan build-fuzz build-tidy
