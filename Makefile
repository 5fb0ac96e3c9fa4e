# A front for the CMake presets; README.md describes the commands.

PRESET ?= release
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)
# Chooses a part: a regular expression for `make test` and `make lint`, a GoogleTest filter for `make bench`.
ONLY ?=

BUILD := build/$(PRESET)
COMPILE := cmake --build --preset $(PRESET) --parallel $(JOBS)
CTEST := ctest --preset $(PRESET) --parallel $(JOBS) $(if $(ONLY),--tests-regex '$(ONLY)')
SOURCES = $(shell find $(wildcard include src programs examples tests bench) -name '*.h' -o -name '*.cpp')

MAKEFLAGS += --no-print-directory
.PHONY: all configure demo test test-postgresql test-sanitize bench install format check-format lint clean

all: configure
	$(COMPILE)

configure:
	@scripts/install-packages build
	@test -f $(BUILD)/build.ninja || cmake --preset $(PRESET)

demo: configure
	$(COMPILE) --target examples
	@scripts/in-new-instance $(BUILD)/bin/example_meeting

test: all
	$(CTEST)

# Without the areas that lie below the database.
test-postgresql: all
	@scripts/install-packages postgresql
	scripts/with-postgresql $(CTEST) --exclude-regex '^(platform|foundation|values)\.'

test-sanitize:
	$(MAKE) test PRESET=asan
	$(MAKE) test PRESET=tsan

bench: configure
	$(COMPILE) --target zulbench
	@$(BUILD)/bin/zulbench $(if $(ONLY),--gtest_filter='$(ONLY)')

install: configure
	$(COMPILE) --target product
	cmake --install $(BUILD) --prefix '$(abspath $(PREFIX))'

format:
	@scripts/install-packages format
	@clang-format -i $(SOURCES)

check-format:
	@scripts/install-packages format
	@clang-format --dry-run -Werror $(SOURCES)

lint:
	@scripts/install-packages build
	@scripts/install-packages lint
	cmake --preset lint
	run-clang-tidy -quiet -j $(JOBS) -p build/lint '$(ONLY)'

clean:
	rm -rf build
