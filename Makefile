# Entry points for people and CI. Every target installs what is missing and
# builds first, so each works on a fresh machine.
BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
JOBS       ?= $(shell nproc)

.PHONY: deps build run test check test-asan test-tsan fuzz bench format clean package

deps:
	@scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run-demo $(BUILD)

# Every test: the normal build, the address/undefined-behaviour sanitizer build, the
# thread sanitizer on the code that workers share, and a short bounded fuzzing run.
test: check test-asan test-tsan fuzz

check: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCOFFERLY_SANITIZE=ON -DCOFFERLY_BUILD_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  ctest --output-on-failure -j $(JOBS)

# The code that workers share with the GUI thread: the smart-type manager, the vault and its
# lists across a reload (the session and the view rules), and the server's request handling;
# and the vault reader, which decodes a large reply on several threads.
TSAN_TESTS = test_core_search test_core_model test_core_app test_core_view test_server
test-tsan: deps
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCOFFERLY_TSAN=ON -DCOFFERLY_BUILD_BENCH=OFF
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TESTS) test_core_service
	set -e; for test in $(TSAN_TESTS); do \
	  $$(find $(TSAN_BUILD) -name $$test -type f -perm -u+x | head -1); done
	$$(find $(TSAN_BUILD) -name test_core_service -type f -perm -u+x | head -1) \
	  --gtest_filter='CDBReader*'


fuzz: deps
	scripts/run-fuzz 15

# The Debian packages cofferly and cofferly-server, written into $(BUILD).
package: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS) --target cofferly cofferly-server
	cd $(BUILD) && cpack --config CPackConfig.cmake -G DEB

bench: build
	@scripts/run-bench $(BUILD)

format:
	find src tests bench server tools -name '*.h' -o -name '*.cpp' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) build-fuzz
