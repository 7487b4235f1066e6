# The two set-up commands: `make test` and `make demo`.

BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# WERROR=ON turns every compiler warning into an error (CI sets it).
WERROR ?= OFF
CMAKE_OPTIONS = -DLKP_WERROR=$(WERROR)

.PHONY: all build programs test demo clean fuzz sanitize bench

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_OPTIONS)
	cmake --build $(BUILD) -j$(JOBS)

# The programs alone, without the tests: the door and lkpcheck unless
# PROGRAMS names fewer. Installs missing Debian build packages when run as
# root.
PROGRAMS ?= lkp lkpcheck
programs:
	./tools/test-deps.sh --build
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_OPTIONS)
	cmake --build $(BUILD) -j$(JOBS) --target $(PROGRAMS)

# Installs missing Debian test packages when run as root, then configures,
# builds and runs every test, unit and end-to-end.
test:
	./tools/test-deps.sh
	$(MAKE) build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

# The door on the demo board, in a local session on this terminal, as node
# NODE (1 unless given: make demo NODE=2 shows the page node 1 left for 2).
# It runs on a copy under the build folder, so the source tree never gets a
# page file; the copy keeps its pages from one run to the next.
NODE ?= 1
demo:
	$(MAKE) programs PROGRAMS=lkp
	mkdir -p $(BUILD)/demo && cp -R -n examples/demo/. $(BUILD)/demo/
	cd $(BUILD)/demo && "$(CURDIR)/$(BUILD)/lkp" --node $(NODE) LKP.CFG

# Every fuzz target (tests/fuzz) for FUZZ_SECONDS each, built with clang++
# under AddressSanitizer and UndefinedBehaviorSanitizer; the saved regression
# cases are replayed first. Fails on any finding (inputs in
# build-fuzz/findings/).
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 20
fuzz:
	./tools/test-deps.sh
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_OPTIONS) \
	  -DCMAKE_CXX_COMPILER=clang++ -DLKP_FUZZ=ON
	cmake --build $(FUZZ_BUILD) --target fuzz_all -j$(JOBS)
	rm -rf $(FUZZ_BUILD)/findings $(FUZZ_BUILD)/fuzz-scratch
	./tests/fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The whole test suite, unit and end-to-end, built with -fsanitize=address,
# undefined. Reports go to files in $(ASAN_BUILD)/sanitizer-logs (the door's
# stderr is the caller's screen under the end-to-end tests, and its exit
# status is an errorlevel), and any report fails the run.
ASAN_BUILD ?= build-asan
SANITIZE_FLAGS = -fsanitize=address,undefined -fno-sanitize-recover=all \
  -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS
sanitize:
	./tools/test-deps.sh
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_OPTIONS) \
	  "-DCMAKE_CXX_FLAGS=$(SANITIZE_FLAGS)" \
	  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined"
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	rm -rf $(ASAN_BUILD)/sanitizer-logs && mkdir -p $(ASAN_BUILD)/sanitizer-logs
	logs=$$(cd $(ASAN_BUILD)/sanitizer-logs && pwd); \
	ASAN_OPTIONS=log_path=$$logs/asan:detect_leaks=1:strict_string_checks=1 \
	UBSAN_OPTIONS=log_path=$$logs/ubsan:print_stacktrace=1:halt_on_error=1 \
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j$(JOBS); status=$$?; \
	if ls $$logs | grep -q .; then \
	  echo "sanitizer reports:"; head -n 60 $$logs/*; exit 1; fi; \
	exit $$status

# The programs, their manual pages and the commented sample files under
# PREFIX: bin/, share/man/man1/, share/doc/lookabout/examples/.
PREFIX ?= /usr/local
.PHONY: install uninstall
install: programs
	cmake --install $(BUILD) --prefix $(PREFIX) --strip

# Removes what the last make install (with the same BUILD) installed.
uninstall:
	./tools/uninstall.sh $(BUILD)/install_manifest.txt

# The node rows of eight callers logs of four shapes at 1, 64 and 256 MB per
# log, side by side with ripgrep and the read floor, the door with and
# without its remembered state, warm and cold, and the user-file lookup
# (several minutes; about 2.5 GB of temporary files under /tmp, or
# LKP_BENCH_DIR, removed afterwards). The door it times is built first.
# BENCH_ARGS passes options, e.g. BENCH_ARGS="--reps 3 --sizes 1,64".
BENCH_BUILD ?= build-rel
BENCH_ARGS ?=
bench:
	./tools/test-deps.sh
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_OPTIONS)
	cmake --build $(BENCH_BUILD) --target lkp lkp_node_rows_bench -j$(JOBS)
	$(BENCH_BUILD)/tests/bench/lkp_node_rows_bench --lkp "$(CURDIR)/$(BENCH_BUILD)/lkp" $(BENCH_ARGS)

# Every build folder the targets above make.
clean:
	rm -rf $(BUILD) $(FUZZ_BUILD) $(ASAN_BUILD) $(BENCH_BUILD)
