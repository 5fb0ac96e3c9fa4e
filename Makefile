# A front for the CMake presets; README.md describes the commands.

PRESET ?= release
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)
# Chooses a part: a regular expression for `make test` and `make lint`, a GoogleTest filter for `make bench`.
ONLY ?=

BUILD := build/$(PRESET)
COMPILE := cmake --build --preset $(PRESET) --parallel $(JOBS)
CTEST := ctest --preset $(PRESET) --parallel $(JOBS) $(if $(ONLY),--tests-regex '$(ONLY)')
SOURCES = $(shell find $(wildcard include src programs examples tests bench fuzz) -name '*.h' -o -name '*.cpp')
# Seconds for each fuzzing target. The default is the short form that CI runs, from the committed seeds alone; a
# longer run keeps what it finds in build/fuzz/corpus for the next.
FUZZ_SECONDS ?= 15

# The long form of the crash harness.
ENGINE ?= sqlite
SEED ?= 1
KILLS ?= 1000

MAKEFLAGS += --no-print-directory
.PHONY: all configure demo test test-postgresql test-sanitize crash fuzz fuzz-seeds bench install try-fresh format check-format \
        lint clean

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

crash: all
	@$(if $(filter postgresql,$(ENGINE)),scripts/install-packages postgresql)
	scripts/crash $(BUILD) $(ENGINE) $(SEED) $(KILLS)

# ONLY names fuzzing targets, separated by spaces.
fuzz:
	@scripts/install-packages build
	@scripts/install-packages fuzz
	@test -f build/fuzz/build.ninja || cmake --preset fuzz
	cmake --build --preset fuzz --parallel $(JOBS) --target fuzz
	FUZZ_CORPUS=$(if $(filter command line environment,$(origin FUZZ_SECONDS)),kept,fresh) FUZZ_JOBS=$(JOBS) \
	  scripts/fuzz $(FUZZ_SECONDS) $(ONLY)

# Writes the seeds anew, from what this build sends and stores. The inputs of findings, found-*, stay.
fuzz-seeds:
	@test -f build/fuzz/build.ninja || cmake --preset fuzz
	cmake --build --preset fuzz --parallel $(JOBS) --target fuzz_record
	find fuzz/seeds -type f ! -name 'found-*' -delete
	scripts/in-new-instance build/fuzz/bin/fuzz_record fuzz/seeds docs/query.md

bench: configure
	$(COMPILE) --target zulbench
	@$(BUILD)/bin/zulbench $(if $(ONLY),--gtest_filter='$(ONLY)')

install: configure
	$(COMPILE) --target product
	cmake --install $(BUILD) --prefix '$(abspath $(PREFIX))'

# As root: make demo and make test in fresh Debian roots, which takes some twenty minutes, too long for CI.
try-fresh:
	@scripts/try-fresh-debian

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
