// The library allocates nothing: every operation runs inside a window in
// which this binary's allocator hooks count calls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "frames.h"
#include "internal.h"

namespace {
// Replaces the global operator new and delete, and outside address-sanitizer builds also malloc,
// calloc and realloc, so that allocations made while a flag is up are counted. A helper raises the
// flag around a callable and returns the count. One test shows that the hooks do see allocations;
// the other runs the library's operations in a window and expects zero.
bool g_counting = false;
long g_allocations = 0;

void note() {
  if (g_counting) ++g_allocations;
}
}  // namespace

// A zero size is raised to 1 because malloc(0) may return null, which would be thrown as bad_alloc
// here. Where malloc is hooked too, one new adds 2 to the count, so only zero against non-zero
// carries meaning.
void* operator new(std::size_t n) {
  note();
  void* p = std::malloc(n ? n : 1);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

#if !defined(__SANITIZE_ADDRESS__)
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
// Forwards to glibc's internal entry, since calling malloc by name from here would recurse without
// end.
void* malloc(size_t n) {
  note();
  return __libc_malloc(n);
}
void* calloc(size_t a, size_t b) {
  note();
  return __libc_calloc(a, b);
}
void* realloc(void* p, size_t n) {
  note();
  return __libc_realloc(p, n);
}
}
#endif

namespace {

using namespace kromo_test;

template <typename F>
long allocations_during(F f) {
  // Starting from zero makes each window independent, but also means that windows cannot be
  // nested.
  g_allocations = 0;
  g_counting = true;
  f();
  g_counting = false;
  return g_allocations;
}

TEST(Allocation, HooksSeeAllocations) {
  // The volatile pointer keeps the optimiser from dropping an allocation whose result is otherwise
  // unused.
  static int* volatile sink = nullptr;
  EXPECT_GT(allocations_during([] { sink = new int(3); }), 0);
  delete sink;
#if !defined(__SANITIZE_ADDRESS__)
  static void* volatile raw = nullptr;
  EXPECT_GT(allocations_during([] { raw = std::malloc(16); }), 0);
  std::free(raw);
#endif
}

TEST(Allocation, NoOperationAllocates) {
  // The vectors are filled before the window opens, as they allocate themselves.
  std::vector<pixeli> frame = green_scene(480, 270, 8);
  std::vector<unsigned char> packed = to_bgr8(frame);
  std::vector<double> work = work_buffer();
  std::vector<pixeli> scratch(frame.size());
  std::vector<pixeli> list(frame.begin(), frame.begin() + 30 * 30);
  alignas(PBSetup) static unsigned char storage[sizeof(PBSetup)];
  PBSetup* s = nullptr;
  // Placement new builds the object in static storage, so the constructor is measured without an
  // allocation for the object itself.
  EXPECT_EQ(allocations_during([&] { s = new (storage) PBSetup(); }), 0);
  pixeli bg[5];
  pixeli fg[2];
  const pixeli green = {40 << 8, 200 << 8, 60 << 8, 0};
  const pixeli red = {210 << 8, 40 << 8, 40 << 8, 0};
  P_Data_QVSW compact;
  fixcoef all;
  hgram h(64);
  const long n = allocations_during([&] {
    krom_analyze(frame.data(), 480, 270, 5, 1, bg, fg, work.data(), kWorkSize);
    krom_analyze_BGR8bit(packed.data(), 480, 270, 3, 2, bg, fg, work.data(), kWorkSize);
    s->P_Op_AutoCompute(0.2f, 0.1f, 480, 270, frame.data(), 1, scratch.data(), work.data(), kWorkSize);
    s->P_Op_AutoCompute_BGR8bit(0.0f, 0.0f, 480, 270, packed.data(), work.data(), kWorkSize);
    s->P_Op_Select_BG_Color(&green, 1, 1);
    // Sampling is switched on for the next three list operations and off again after them, so both
    // settings run inside the window.
    s->P_Param_Median_Sampling(1);
    s->P_Op_Clean_BG_Noise(list.data(), 30, 30);
    s->P_Op_Clean_FG_Noise(list.data(), 30, 30);
    s->P_Op_Spill_Sponge(list.data(), 30, 30);
    s->P_Param_Median_Sampling(0);
    s->P_Op_Spill_Minus(list.data(), 30, 30);
    s->P_Op_Spill_Plus(&red, 1, 1);
    s->P_Op_Matte_Minus(list.data(), 30, 30);
    s->P_Op_Matte_Plus(list.data(), 30, 30);
    s->P_Op_Detail_Minus(list.data(), 30, 30);
    s->P_Op_Detail_Plus(list.data(), 30, 30);
    s->P_Op_Matte_Sponge(list.data(), 30, 30);
    s->P_Op_Make_FG_Trans(list.data(), 30, 30);
    s->P_Op_Restore_Detail(list.data(), 30, 30);
    s->P_Op_Fine_Tuning(&red, 1, 1);
    s->P_Fine_Tuning_Small_poly_Detail(0.3f);
    s->P_Fine_Tuning_Med_poly_Trans(0.6f);
    s->P_Fine_Tuning_Large_poly_Spill(0.9f);
    s->P_Op_Translate_Begin();
    s->P_Param_All_Get(&all);
    s->P_Op_Translate_Finish();
    s->P_Param_QVSW_Get(&compact);
    s->P_Param_QVSW_Set(&compact);
    s->P_Param_All_Set(&all);
    s->P_Init();
    weightave(&all, &s->coef, &all, 0.5f);
    h.smooth();
    h.diff();
  });
  EXPECT_EQ(n, 0);
}

}  // namespace
