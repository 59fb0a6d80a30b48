# Clinko: `make play` to play, `make test` to run every test.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PORT ?= 8080
export NODE_PATH := /usr/share/nodejs
export EM_CACHE := $(CURDIR)/build/emcache

.PHONY: play test native release web deps bench fuzz clean test-native test-web check simulate

play: deps web release
	./build/release/clinko serve --port $(PORT) --dir build/web/dist

test: deps native web
	cd build/native && ctest --output-on-failure -j$(JOBS)
	./build/native/clinko simulate --games 200 --category all --seed 1 --lang en > /dev/null
	./build/native/clinko simulate --games 200 --category all --seed 2 --lang fr > /dev/null
	$(MAKE) test-web

deps:
	@bash tools/install-deps.sh

native:
	cmake --preset native > /dev/null
	cmake --build --preset native -j$(JOBS)

release:
	cmake --preset release > /dev/null
	cmake --build --preset release -j$(JOBS) --target clinko

web:
	@mkdir -p $(EM_CACHE)
	cmake --preset web > /dev/null
	cmake --build --preset web -j$(JOBS)

test-web: web native
	@test -d node_modules/playwright-core || npm install --no-audit --no-fund
	node --test --test-concurrency=1 tests/web/

bench: release
	./build/release/bench/clinko_bench

clean:
	rm -rf build
