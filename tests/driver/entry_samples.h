// Calls one driver entry with distinctive arguments and checks what the recording driver received:
// name, slot, each argument's kind and bits, and the answer handed back. Used on the driver's own
// exports and on the dvk wrappers that forward to them.
#ifndef DREVIK_TESTS_DRIVER_ENTRY_SAMPLES_H
#define DREVIK_TESTS_DRIVER_ENTRY_SAMPLES_H

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "Drevik.h"
#include "recording.h"

namespace samples {

// Bit patterns that a careless copy (x87 load, conversion) would change or merge.
const unsigned int kFloatSamples[] = {0x7FA00001u, 0x80000000u, 0x7F800000u, 0xFF800000u,
                                      0x7FC12345u, 0x3F800001u, 0x00000001u, 0xFF812345u};
const unsigned long long kDoubleSamples[] = {
    0x7FF0000000000001ull, 0x8000000000000000ull, 0x7FF0000000000000ull, 0xFFF0000000000000ull,
    0x7FF8DEADBEEF0001ull, 0x3FF0000000000001ull, 0x0000000000000001ull, 0xFFF4000000000123ull};

// A distinctive value of each parameter type, different for every slot and position.
template <class T>
T Sample(int slot, int i) {
  if constexpr (std::is_same_v<T, float>) {
    return rec::FloatFromBits(kFloatSamples[(slot + i) % 8]);
  } else if constexpr (std::is_same_v<T, double>) {
    return rec::DoubleFromBits(kDoubleSamples[(slot + i) % 8]);
  } else if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<T>(static_cast<uintptr_t>(0x10000000u + slot * 0x100u + i * 4u));
  } else if constexpr (std::is_signed_v<T>) {
    return static_cast<T>(-(slot * 100 + i));
  } else {
    return static_cast<T>(0xF0000000u + slot * 100u + i);
  }
}

template <class T>
int KindOf() {
  if constexpr (std::is_same_v<T, float>)
    return REC_FLOAT;
  else if constexpr (std::is_same_v<T, double>)
    return REC_DOUBLE;
  else if constexpr (std::is_pointer_v<T>)
    return REC_PTR;
  else if constexpr (std::is_signed_v<T>)
    return REC_INT;
  else
    return REC_UINT;
}

template <class T>
unsigned long long BitsOf(T v) {
  if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>)
    return rec::Bits(v);
  else if constexpr (std::is_pointer_v<T>)
    return reinterpret_cast<uintptr_t>(v);
  else
    return static_cast<unsigned long long>(static_cast<unsigned int>(v));
}

template <class R>
unsigned long long ResultBits(R r) {
  if constexpr (std::is_pointer_v<R>)
    return reinterpret_cast<uintptr_t>(r);
  else
    return static_cast<unsigned long long>(r);
}

// Calls one entry with samples and checks its record: name, slot, kinds, bits, result.
template <class R, class... A, size_t... I>
void CheckEntry(rec::Driver& d, const char* name, int slot, R(WINAPI* f)(A...),
                std::index_sequence<I...>) {
  SCOPED_TRACE(name);
  ASSERT_NE(f, nullptr);
  std::tuple<A...> args{Sample<A>(slot, static_cast<int>(I))...};
  (void)args;
  unsigned long long expected = 0;
  if constexpr (!std::is_void_v<R>) {
    if constexpr (std::is_same_v<R, const GLubyte*>) {  // glGetString: answered per name
      expected = reinterpret_cast<uintptr_t>(d.SetString(std::get<0>(args), "sample text"));
    } else {
      expected = 0x5A5A0000u + slot;
      if constexpr (sizeof(R) == 1) expected &= 0xFF;
      ASSERT_TRUE(d.SetResult(name, expected));
    }
  }
  d.Clear();
  if constexpr (std::is_void_v<R>) {
    f(std::get<I>(args)...);
  } else {
    R r = f(std::get<I>(args)...);
    EXPECT_EQ(ResultBits(r), expected);
  }
  ASSERT_EQ(d.Count(), 1);
  const RecCall& c = d.Call(0);
  EXPECT_STREQ(c.name, name);
  EXPECT_EQ(c.slot, slot);
  EXPECT_EQ(c.result, expected);
  ASSERT_EQ(c.argc, static_cast<int>(sizeof...(A)));
  const int kinds[] = {KindOf<A>()..., 0};
  const unsigned long long bits[] = {BitsOf(std::get<I>(args))..., 0};
  for (size_t i = 0; i < sizeof...(A); i++) {
    EXPECT_EQ(c.kind[i], kinds[i]) << "argument " << i;
    EXPECT_EQ(c.bits[i], bits[i]) << "argument " << i;
  }
}

template <class R, class... A>
void CheckEntry(rec::Driver& d, const char* name, int slot, R(WINAPI* f)(A...)) {
  CheckEntry(d, name, slot, f, std::index_sequence_for<A...>{});
}

// Calls one entry with samples and gives the bits of its answer (0 for a void entry).
template <class R, class... A, size_t... I>
unsigned long long CallWithSamples(int slot, R(WINAPI* f)(A...), std::index_sequence<I...>) {
  if constexpr (std::is_void_v<R>) {
    f(Sample<A>(slot, static_cast<int>(I))...);
    return 0;
  } else {
    return ResultBits(f(Sample<A>(slot, static_cast<int>(I))...));
  }
}

template <class R, class... A>
unsigned long long CallWithSamples(int slot, R(WINAPI* f)(A...)) {
  return CallWithSamples(slot, f, std::index_sequence_for<A...>{});
}

// Calls every plain wrapper (required entry) with samples; each answer must be 0. Returns how
// many were called.
inline int ExpectEveryPlainWrapperAnswersZero() {
  int slot = 0, called = 0;
#define ZERO_REQ(name)                                             \
  EXPECT_EQ(CallWithSamples(slot, &dvk##name), 0u) << "dvk" #name; \
  called++;
#define ZERO_OPT(name)
#define ZERO_ONE(kind, result, prefix, name, params, args) \
  ++slot;                                                  \
  ZERO_##kind(name)
  DVK_ENTRIES(ZERO_ONE)
#undef ZERO_ONE
#undef ZERO_OPT
#undef ZERO_REQ
  return called;
}

}  // namespace samples

#endif  // DREVIK_TESTS_DRIVER_ENTRY_SAMPLES_H
