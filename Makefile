# The two commands a new machine needs are `make test` and `make demo`; both set up
# what is missing first (scripts/setup.sh).
BUILD := build
JOBS  ?= $(shell nproc)
MAKEFLAGS += --no-print-directory

.PHONY: all build test demo bench install package test-qt6 clean

all: build

build:
	scripts/setup.sh

test: build
	cd $(BUILD) && ctest --output-on-failure --parallel $(JOBS)

demo: build
	scripts/demo.sh

bench: build
	scripts/bench.sh

# Into the application directory /opt/vorn, or PREFIX=dir for another one.
install: build
	cmake --install $(BUILD) $(if $(PREFIX),--prefix "$(PREFIX)")

# build/vorn_<version>_<arch>.deb
package: build
	cd $(BUILD) && cpack -G DEB

# The whole suite against Debian's Qt 6, in build-qt6/.
test-qt6:
	scripts/setup.sh --qt 6
	cd build-qt6 && ctest --output-on-failure --parallel $(JOBS)

clean:
	rm -rf $(BUILD) build-qt6
