# The two set-up commands: `make test` and `make demo`.

BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build test demo clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS)

# Installs missing Debian test packages when run as root, then configures,
# builds and runs every test, unit and end-to-end.
test:
	./tools/test-deps.sh
	$(MAKE) build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

# The door on the demo board, in a local session on this terminal.
demo: build
	cd examples/demo && ../../$(BUILD)/lkp LKP.CFG

clean:
	rm -rf $(BUILD)
