# The two commands a new machine needs are `make test` and `make demo`; both set up
# what is missing first (scripts/setup.sh).
BUILD := build
JOBS  ?= $(shell nproc)
# The device's architecture for the cross targets: armhf or arm64.
ARCH  ?=
MAKEFLAGS += --no-print-directory

.PHONY: all build test demo bench install package test-qt6 cross cross-test cross-package clean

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

# build/vorn_<version>_<arch>.deb, checked by lintian.
package:
	scripts/setup.sh lintian
	scripts/package.sh --lintian $(BUILD)

# The whole suite against Debian's Qt 6, in build-qt6/.
test-qt6:
	scripts/setup.sh --qt 6
	cd build-qt6 && ctest --output-on-failure --parallel $(JOBS)

# The device's build in build-$(ARCH)/, with Debian's cross compilers and ARM Qt.
cross: check-arch
	scripts/setup.sh --arch $(ARCH)

# The widget and process tests of the ARM build, run under qemu-user.
cross-test: cross
	cd build-$(ARCH) && ctest -L '^(widget|process)$$' --output-on-failure --parallel $(JOBS)

# build-$(ARCH)/vorn_<version>_$(ARCH).deb, checked by lintian.
cross-package: check-arch
	scripts/setup.sh --arch $(ARCH) lintian
	scripts/package.sh --lintian build-$(ARCH)

.PHONY: check-arch
check-arch:
	@case "$(ARCH)" in armhf|arm64) ;; \
	    *) echo "make: give ARCH=armhf or ARCH=arm64" >&2; exit 2 ;; esac

clean:
	rm -rf $(BUILD) build-qt6 build-armhf build-arm64
