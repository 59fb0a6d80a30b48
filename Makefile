# Clinko: `make play` to play, `make test` to run every test.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PORT ?= 8080
export NODE_PATH := /usr/share/nodejs
export EM_CACHE := $(CURDIR)/build/emcache

.PHONY: play test deps-play deps-test npm-deps native release web test-web size screenshots bench bench-web \
        fuzz fuzz-build fuzz-quick clean format wasm-sizes

play: deps-play web release
	./build/release/clinko serve --port $(PORT) --dir build/web/dist

test: deps-test native web
	ctest --preset native -j$(JOBS)
	./build/release/clinko simulate --games 200 --category all --seed 1 --rows 0-10 --lang en > /dev/null
	./build/release/clinko simulate --games 200 --category all --seed 2 --rows 0-10 --lang fr > /dev/null
	node tools/size_budget.mjs --lang en
	node tools/size_budget.mjs --lang fr
	$(MAKE) test-web
	$(MAKE) fuzz-quick

# What playing needs (the web build, the native server), or that and what
# the tests, benchmarks and fuzzing need.
deps-play:
	@bash tools/install-deps.sh play

deps-test:
	@bash tools/install-deps.sh test

# The browser tests' node packages (playwright-core, axe-core).
npm-deps:
	@test -d node_modules/playwright-core -a -d node_modules/axe-core || npm install --no-audit --no-fund

native:
	cmake --preset native > /dev/null
	cmake --build --preset native -j$(JOBS)

release:
	cmake --preset release > /dev/null
	cmake --build --preset release -j$(JOBS) --target clinko

# The page's first screen is made by the native program (tools/snapshot.mjs),
# so it is built first.
web:
	cmake --preset release > /dev/null
	cmake --build --preset release -j$(JOBS) --target clinko
	@mkdir -p $(EM_CACHE)
	cmake --preset web -DCLINKO_SNAPSHOT_TOOL=$(CURDIR)/build/release/clinko > /dev/null
	cmake --build --preset web -j$(JOBS)

# The browser test files side by side, each with its own server and browser:
# as many as there are cores, up to four (WEB_TEST_JOBS=1 runs one at a time).
# The longest file (two pages of random taps) starts first, so that the
# others run beside it rather than after it.
WEB_TEST_JOBS ?= $(shell n=$$(nproc 2>/dev/null || echo 2); echo $$(( n < 4 ? n : 4 )))
WEB_TESTS := tests/web/robust.test.mjs $(filter-out tests/web/robust.test.mjs,$(sort $(wildcard tests/web/*.test.mjs)))

test-web: web native npm-deps
	node --test --test-concurrency=$(WEB_TEST_JOBS) $(WEB_TESTS)

# What a phone downloads before the first card, against the brotli budgets.
size: web
	node tools/size_budget.mjs --lang en
	node tools/size_budget.mjs --lang fr

# What the wasm is made of, by source (tools/wasm_sizes.mjs), from a build
# that keeps function names, beside the shipped wasm's compressed sizes.
wasm-sizes: web
	@mkdir -p $(EM_CACHE)
	cmake --preset web -B build/web-names -DCLINKO_WEB_PROFILING=ON > /dev/null
	cmake --build build/web-names -j$(JOBS) --target clinko
	node tools/wasm_sizes.mjs build/web-names/module/clinko.wasm --dist build/web/dist

# README pictures of the real page, in docs/screenshots/.
screenshots: web npm-deps
	node tests/web/screenshots.mjs

bench: deps-test release
	cmake --build --preset release -j$(JOBS) --target clinko_bench
	./build/release/bench/clinko_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	$(MAKE) bench-serve

# clinko serve under load and attack on the loopback (bench/serve_bench.mjs);
# SERVE_BENCH_ARGS: --clinko PATH (another build to compare), --json FILE.
SERVE_BENCH_ARGS ?=
.PHONY: bench-serve
bench-serve: web release
	node bench/serve_bench.mjs $(SERVE_BENCH_ARGS)

# The web app's speed in headless Chromium (docs/QUALITY.md, "Web performance").
# BENCH_WEB_ARGS: --runs N, --json FILE, --trace FILE, --dist DIR.
BENCH_WEB_ARGS ?=
bench-web: web release npm-deps
	node bench/web_perf.mjs $(BENCH_WEB_ARGS)

# Fuzzing (clang, libFuzzer): each target runs FUZZ_SECONDS on a copy of its
# seed corpus in build/fuzz/corpus, which keeps what it finds between runs;
# crashing inputs land in build/fuzz/artifacts.
FUZZ_SECONDS ?= 120
FUZZ_TARGETS := fuzz_content fuzz_translation fuzz_scene fuzz_prefs

fuzz-build: deps-test
	cmake --preset fuzz > /dev/null
	cmake --build --preset fuzz -j$(JOBS)

fuzz: fuzz-build
	@set -e; for t in $(FUZZ_TARGETS); do \
	  mkdir -p build/fuzz/corpus/$$t build/fuzz/artifacts/$$t; \
	  cp -u fuzz/corpus/$$t/* build/fuzz/corpus/$$t/; \
	  echo "== $$t ($(FUZZ_SECONDS) s)"; \
	  ./build/fuzz/fuzz/$$t -max_total_time=$(FUZZ_SECONDS) -timeout=5 -rss_limit_mb=2048 -print_final_stats=1 \
	    -dict=fuzz/$$t.dict -artifact_prefix=build/fuzz/artifacts/$$t/ build/fuzz/corpus/$$t; \
	done

fuzz-quick:
	$(MAKE) fuzz FUZZ_SECONDS=10

clean:
	rm -rf build

# The C++ style of .clang-format, applied to every tracked source file.
format:
	git ls-files '*.cpp' '*.h' | xargs clang-format-14 -i
