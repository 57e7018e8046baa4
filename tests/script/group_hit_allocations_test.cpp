// The group hit commands (ops 251-254) run in the frame, which allocates nothing: a group of
// any size is gathered into one buffer that is kept from call to call. Every allocation of
// this test program is counted while a test asks for it.
#include <atomic>
#include <cstdlib>
#include <new>

#include "harness/address_sanitizer.h"
#include "script_fixture.h"

#if ORV_ADDRESS_SANITIZER
// The address sanitizer's own interface (not every compiler installs its header).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*allocate)(const volatile void*,
                                                                          size_t),
                                                         void (*release)(const volatile void*));
#endif

namespace {

std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

void Count() {
  if (g_counting.load(std::memory_order_relaxed))
    g_allocations.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

#if ORV_ADDRESS_SANITIZER
// The sanitizer owns the allocator: its hooks see every allocation, new and malloc alike.
namespace {
void OnAllocate(const volatile void*, size_t) { Count(); }
void OnFree(const volatile void*) {}
const int g_hooks = __sanitizer_install_malloc_and_free_hooks(OnAllocate, OnFree);
}  // namespace
#else
namespace {
void* Allocate(std::size_t n) {
  Count();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace {

class GroupHitAllocations : public ScriptFixture {
 protected:
  static constexpr int kTable = 160;
  static constexpr int kTarget = 150;

  GroupHitAllocations() {
    e.objects.ObjectTable.assign(kTable + 1, {});
    e.objects.Counts.Total = kTable;
    MakeSprite(kRunner, kEvent);
    // The runner and `children` children: a group of more than 64 members.
    Square(kRunner, 0);
    for (int n = 3; n < 3 + kChildren; ++n) {
      Square(n, n * 4.0);
      Obj(n).Set(field::cParent, kRunner - n);
    }
    Square(kTarget, 40);
  }

  static constexpr int kChildren = 100;

  void Square(int n, double x) {
    Obj(n).SetKind(kKindSprite);
    Obj(n).SetState(kStateActive);
    Set("cXnpos", x, n);
    Set("cXpos", x, n);
    Set("cHitX2", 10, n);
    Set("cHitY2", 10, n);
    Set("cHitRan", 5, n);
  }

  long CountedRun() {
    g_allocations = 0;
    g_counting = true;
    Run();
    g_counting = false;
    return g_allocations.load();
  }
};

TEST_F(GroupHitAllocations, LargeGroupsAllocateNothingOnceTheBufferIsThere) {
  const struct {
    const char* line;
    double hits;
  } kOps[] = {
      {"CmdGroupHitBoxCheck 150 150", 1},       // op 251
      {"CmdGroupHitCircleCheck 150 150", 1},    // op 252
      {"CmdGroupParticleHitBox 150 150", 0},    // op 253: no emitter in the range
      {"CmdGroupParticleHitCircle 150 150", 0}  // op 254
  };
  for (const auto& op : kOps) {
    SCOPED_TRACE(op.line);
    Script(kEvent, op.line);
    Run();  // the first call may make the buffer
    EXPECT_EQ(Var("cRetVal"), op.hits);
    EXPECT_EQ(CountedRun(), 0);
    EXPECT_EQ(CountedRun(), 0);
    EXPECT_EQ(Var("cRetVal"), op.hits);
  }
}

}  // namespace
