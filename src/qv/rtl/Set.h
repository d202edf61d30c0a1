/*
 * Keeps membership in one 64-bit word, so set operations are a few bitwise steps and a set copies
 * like an integer. Members reach the word through Bit; Include, Exclude and the assigning
 * operators change the set in place and return it for chaining, while the binary operators build a
 * new set through FromInt.
 */
#pragma once
// TSet<E>: a bit set over an unscoped enumeration; bit n is the member with ordinal n.

#include <cstdint>
#include <initializer_list>

namespace qv {

template <class E>
class TSet {
 public:
  using Bits = uint64_t;

  constexpr TSet() noexcept = default;
  constexpr TSet(std::initializer_list<E> Members) noexcept {
    for (E m : Members) FBits |= Bit(m);
  }

  // Takes the bits as they are, without checking that each one belongs to an enumerator.
  static constexpr TSet FromInt(Bits N) noexcept {
    TSet s;
    s.FBits = N;
    return s;
  }
  constexpr Bits ToInt() const noexcept { return FBits; }

  constexpr bool Contains(E M) const noexcept { return (FBits & Bit(M)) != 0; }
  constexpr TSet& Include(E M) noexcept {
    FBits |= Bit(M);
    return *this;
  }
  constexpr TSet& Exclude(E M) noexcept {
    FBits &= ~Bit(M);
    return *this;
  }
  constexpr bool Empty() const noexcept { return FBits == 0; }

  constexpr TSet operator+(TSet O) const noexcept { return FromInt(FBits | O.FBits); }
  constexpr TSet operator-(TSet O) const noexcept { return FromInt(FBits & ~O.FBits); }
  constexpr TSet operator*(TSet O) const noexcept { return FromInt(FBits & O.FBits); }
  constexpr TSet operator+(E M) const noexcept { return FromInt(FBits | Bit(M)); }
  constexpr TSet operator-(E M) const noexcept { return FromInt(FBits & ~Bit(M)); }
  constexpr TSet& operator+=(TSet O) noexcept {
    FBits |= O.FBits;
    return *this;
  }
  constexpr TSet& operator-=(TSet O) noexcept {
    FBits &= ~O.FBits;
    return *this;
  }
  constexpr TSet& operator*=(TSet O) noexcept {
    FBits &= O.FBits;
    return *this;
  }
  // Subset test: every member of this set is in O.
  constexpr bool operator<=(TSet O) const noexcept { return (FBits & ~O.FBits) == 0; }
  constexpr bool operator==(const TSet&) const noexcept = default;

 private:
  // Ordinals must lie in 0..63, as a shift by 64 or more is undefined. Ordinal 3 gives 8.
  static constexpr Bits Bit(E M) noexcept { return Bits{1} << static_cast<unsigned>(M); }
  Bits FBits = 0;
};

}  // namespace qv
