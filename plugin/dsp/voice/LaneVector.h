#pragma once

/**
    The vector type the voice computes several signals with at once: GCC's and Clang's vectors of two
    or four lanes. Each operation works lane by lane with exactly the rounding of the same scalar
    operation, so vector code matches scalar code bit for bit. Other compilers have no such type, and
    the voice runs plain loops there.
*/
#if defined(__GNUC__)
constexpr bool laneVectorsAvailable = true;

template <typename Element, int Lanes>
struct LaneVectorOf;

template <> struct LaneVectorOf<float, 2> { typedef float Type __attribute__ ((vector_size (8))); };
template <> struct LaneVectorOf<float, 4> { typedef float Type __attribute__ ((vector_size (16))); };
template <> struct LaneVectorOf<double, 2> { typedef double Type __attribute__ ((vector_size (16))); };
template <> struct LaneVectorOf<double, 4> { typedef double Type __attribute__ ((vector_size (32))); };
template <> struct LaneVectorOf<int, 2> { typedef int Type __attribute__ ((vector_size (8))); };
template <> struct LaneVectorOf<int, 4> { typedef int Type __attribute__ ((vector_size (16))); };

template <typename Element, int Lanes>
using LaneVector = typename LaneVectorOf<Element, Lanes>::Type;
#else
constexpr bool laneVectorsAvailable = false;
#endif
