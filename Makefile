# The two commands a new machine needs are `make test` and `make demo`; both set up
# what is missing first (scripts/setup.sh).
BUILD := build
JOBS  ?= $(shell nproc)

.PHONY: all build test demo bench install package clean

all: build

build:
	scripts/setup.sh

test: build
	cd $(BUILD) && ctest --output-on-failure --parallel $(JOBS)

demo: build
	scripts/demo.sh

bench: build
	scripts/bench.sh

clean:
	rm -rf $(BUILD)
