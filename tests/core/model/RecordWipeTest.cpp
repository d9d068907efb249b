#include "core/model/CRecord.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

// Every block handed back to the heap while a test watches is searched for a marker, before it
// is freed; a decrypted value that reaches the heap unwiped is found there. The sanitizers bring
// their own allocator, which must not be replaced, so there the tests are skipped.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define COFFERLY_OWN_ALLOCATOR 0
#else
#define COFFERLY_OWN_ALLOCATOR 1
#endif

namespace {
std::atomic<bool> g_watching{false};
std::atomic<int> g_markersFreed{0};
// Lower case, so that the folded search copy of a value carries the same bytes.
constexpr char kMarker[] = "qx7-secret-value-that-must-not-linger";

[[maybe_unused]] void CheckFreedBlock(void* block) {
    if (block == nullptr || !g_watching.load())
        return;
    const std::size_t size = malloc_usable_size(block);
    const std::size_t markerSize = sizeof(kMarker) - 1;
    if (size >= markerSize && memmem(block, size, kMarker, markerSize) != nullptr)
        ++g_markersFreed;
}
} // namespace

#if COFFERLY_OWN_ALLOCATOR
void* operator new(std::size_t size) {
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
    CheckFreedBlock(block);
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    CheckFreedBlock(block);
    std::free(block);
}
#endif

namespace cofferly {
namespace {

class RecordWipeTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!COFFERLY_OWN_ALLOCATOR)
            GTEST_SKIP() << "the sanitizer's allocator is in use";
        g_markersFreed = 0;
        g_watching = true;
    }
    void TearDown() override { g_watching = false; }
};

TEST_F(RecordWipeTest, DestroyedRecordLeavesNoValueNoteOrKeyOnTheHeap) {
    auto record = std::make_unique<CRecord>();
    record->SetField(2, kMarker);
    record->SetNote(std::string("note ") + kMarker);
    record->SetAttachmentKey(std::string("key ") + kMarker);
    record.reset();
    EXPECT_EQ(g_markersFreed.load(), 0);
}

TEST_F(RecordWipeTest, ReplacedValueAndNoteAreWiped) {
    CRecord record;
    record.SetField(0, kMarker);
    record.SetField(0, "short");
    record.SetNote(kMarker);
    record.SetNote("");
    EXPECT_EQ(g_markersFreed.load(), 0);
}

// The watch itself works: a plain string holding the marker is seen when it is freed.
TEST_F(RecordWipeTest, UnwipedStringIsSeen) {
    { std::string plain(kMarker); }
    EXPECT_EQ(g_markersFreed.load(), 1);
}

} // namespace
} // namespace cofferly
