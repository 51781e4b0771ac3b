# The two commands a new machine needs are `make test` and `make demo`; both set up
# what is missing first (scripts/setup.sh).
BUILD := build
JOBS  ?= $(shell nproc)
# Most tests wait on an X server, a timer or the program they run rather than on
# the processor, so twice as many tests as cores run at once, and at least eight:
# on two cores four at a time leave the processor idle for about a third of the
# run. The few that keep two cores busy say so to CTest (PROCESSORS).
TEST_JOBS ?= $(shell j=$$(( $(JOBS) * 2 )); echo $$(( j > 8 ? j : 8 )))
# The device's architecture for the cross targets: armhf or arm64.
ARCH  ?=
MAKEFLAGS += --no-print-directory

.PHONY: all build test demo bench screens install package bundle test-qt6 test-asan fuzz cross cross-test cross-package vm-test clean

all: build

build:
	scripts/setup.sh

test: build
	cd $(BUILD) && ctest --output-on-failure --parallel $(TEST_JOBS)

demo: build
	scripts/demo.sh

# BENCH_QUICK=1 runs every step once, on small inputs: to show that each still runs.
bench: build
	$(if $(BENCH_QUICK),VORN_BENCH_QUICK=1) scripts/bench.sh

# Every program at every panel size, headless: build/screens/index.html. Builds
# what the gallery needs, not the tests.
screens:
	scripts/setup.sh --target screens
	rm -rf $(BUILD)/screens
	$(BUILD)/tools/screens $(BUILD)/screens

# Into the application directory, APPDIR=/opt/vorn by default. The whole install
# tree is that one directory, so there is no PREFIX of its own beside it.
APPDIR ?= /opt/vorn
install: build
	$(if $(filter command line,$(origin PREFIX)),$(error make install: APPDIR=dir names the application directory, not PREFIX))
	cmake --install $(BUILD) --prefix "$(APPDIR)"

# With dpkg-buildpackage, into build/: vorn_<version>_<arch>.deb, its debugging
# symbols vorn-dbgsym_<version>_<arch>.deb and the source package
# vorn_<version>.dsc, checked by lintian. What make test's package test built from
# the same tree with the same packages installed is taken as it is.
package:
	scripts/setup.sh lintian
	scripts/package.sh --lintian --reuse $(BUILD)/tests/suite/package $(BUILD)

# vorn-<version>-<arch>.tar.gz in the build directory: the application directory
# with all it needs but the C library, for a device without Debian. ARCH=armhf or
# ARCH=arm64 for the device's build.
bundle:
	$(if $(ARCH),$(MAKE) cross ARCH=$(ARCH),scripts/setup.sh)
	scripts/bundle.sh $(if $(ARCH),build-$(ARCH),$(BUILD))

# The whole suite against Debian's Qt 6, in build-qt6/.
test-qt6:
	scripts/setup.sh --qt 6
	cd build-qt6 && ctest --output-on-failure --parallel $(TEST_JOBS)

# The whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer, in
# build-asan/. Every program and test stops at the first error; a leak is an error
# unless tests/support/leaks.supp names it as the toolkit's own. No GL driver is
# loaded, as the programs load none themselves: what it keeps for the process could
# not be told from a leak of ours once it has unloaded its modules at exit. The
# checks make every program slower, so the tests wait twice as long for them.
SANITIZER_ENV = \
    QT_XCB_GL_INTEGRATION=none \
    VORN_TEST_TIMEOUT_SCALE=2 \
    ASAN_OPTIONS=abort_on_error=1:halt_on_error=1:detect_leaks=1 \
    UBSAN_OPTIONS=abort_on_error=1:halt_on_error=1:print_stacktrace=1 \
    LSAN_OPTIONS=suppressions=$(CURDIR)/tests/support/leaks.supp:print_suppressions=0
test-asan:
	scripts/setup.sh --sanitize
	cd build-asan && $(SANITIZER_ENV) ctest --output-on-failure --parallel $(TEST_JOBS)

# libFuzzer targets (fuzz/), built by clang in build-fuzz/, each run for
# FUZZ_SECONDS (default 60) from its seed corpus; what they find lands in
# build-fuzz/findings/.
fuzz:
	$(SANITIZER_ENV) scripts/fuzz.sh


# The device's build in build-$(ARCH)/, with Debian's cross compilers and ARM Qt.
cross: check-arch
	scripts/setup.sh --arch $(ARCH)

# The widget and process tests of the ARM build, run under qemu-user. Emulated, most
# tests keep a core busy, but the package build's waits and the tests' own leave
# room for twice as many as cores.
cross-test: cross
	cd build-$(ARCH) && ctest -L '^(widget|process)$$' --output-on-failure --parallel $$(( $(JOBS) * 2 ))

# The same for the device's architecture, with dpkg-buildpackage -a and the
# multiarch build dependencies, into build-$(ARCH)/.
cross-package: check-arch
	scripts/setup.sh --arch $(ARCH) lintian
	scripts/package.sh --lintian --arch $(ARCH) --reuse build-$(ARCH)/tests/suite/package build-$(ARCH)

# The suite on Debian's own kernel in a virtual machine (qemu, full emulation):
# Linux's virtual framebuffer and a uinput touch screen, the bundle in a root of the
# C library. ARCH=amd64 (the default) or arm64; FULL=1 for every panel size,
# rotation and depth.
vm-test:
	scripts/setup.sh
	$(if $(filter arm64,$(ARCH)),$(MAKE) cross ARCH=arm64)
	$(if $(FULL),FULL=1) scripts/vm-test.sh $(or $(ARCH),amd64)

.PHONY: check-arch
check-arch:
	@case "$(ARCH)" in armhf|arm64) ;; \
	    *) echo "make: give ARCH=armhf or ARCH=arm64" >&2; exit 2 ;; esac

clean:
	rm -rf $(BUILD) build-qt6 build-armhf build-arm64 build-asan build-fuzz
