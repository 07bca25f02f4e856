# The project's commands. On a fresh Debian machine `make run` and `make test` do everything,
# installing the packages listed in tools/packages.txt first.

JOBS ?= $(shell n=$$(nproc); [ $$n -gt 8 ] && n=8; echo $$n)
SOURCES = $(shell git ls-files '*.cpp' '*.h' 2>/dev/null)

.PHONY: all configure packages test sanitize bench run format format-check clean

all: configure
	@cmake --build --preset release -j $(JOBS)

configure: packages
	@cmake --preset release > /dev/null

packages:
	@tools/install-packages

test: all
	ctest --test-dir build -j $(JOBS) --output-on-failure

# The sanitizer build trains the shipped classifier with the release build's trainer.
sanitize: configure
	@cmake --build --preset release -j $(JOBS) --target train-classifier
	@cmake --preset sanitize -DZUN_TRAINER=$(CURDIR)/build/tools/train-classifier/train-classifier \
		> /dev/null
	@cmake --build --preset sanitize -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-sanitize -j $(JOBS) --output-on-failure

bench: packages
	@tools/install-packages tools/bench-packages.txt
	@cmake --preset bench > /dev/null
	@cmake --build --preset bench -j $(JOBS)
	bench/run build-bench

# Only what the main job runs: the host, the module and their support files.
run: configure
	@cmake --build --preset release -j $(JOBS) --target products
	build/zuncad examples/run.scr examples/sample.dxf build/sample_resaved.dxf
	build/zuncad examples/burn.scr examples/sample.dxf build/sample.tif -5,-5 115,75 20
	build/zuncad examples/vectorize.scr build/sample.tif build/sample_vectors.dxf
	build/zuncad examples/picture.scr build/sample_vectors.dxf build/sample_vectors.png 1200

format:
	clang-format -i $(SOURCES)

format-check:
	@clang-format --dry-run --Werror $(SOURCES) && echo "format check: every source is formatted"

clean:
	rm -rf build build-sanitize build-bench
