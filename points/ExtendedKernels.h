#pragma once
// Sine, cosine, tangent, exponential, hyperbolic sine and cosine, arctangent
// and arcsine in extended precision, each returning the correctly rounded
// 64-bit-significand value (to nearest, ties to even) of the exact function
// at the 80-bit argument. They are built from + - * /, sqrt and exact
// scaling alone, so they give the same bits on every x86-64 machine whatever
// its C library, provided the processor computes with 64-bit significands
// rounded to nearest (ArithmeticAsAssumed).
//
// Each kernel first evaluates a fast approximation with a known error bound
// and keeps it when both ends of the error interval round to the same number
// (Ziv's test); otherwise, and for arguments outside its fast domain, it
// takes a slow path computed to about 118 bits in double-extended
// arithmetic. The fast domains, with a margin over what the plane-to-geodetic
// conversion passes for every system of the catalogue inside its zone box:
// |x| <= 16 for Sin and Cos, |x| <= 2 for Tan, Exp, Sinh and Cosh, every
// real for Atan, [-1, 1] for Asin.
//
// Limits of the slow path, far outside anything the conversion passes: the
// circular functions answer NaN from 2^62 on, where no exact reduction is
// made; Exp, Sinh and Cosh do not round subnormal results correctly.

#include "points/Extended.h"

#include <stdexcept>

namespace satrove::kernels {

Extended Sin(Extended x);
Extended Cos(Extended x);
void SinCos(Extended x, Extended& sine, Extended& cosine);
Extended Tan(Extended x);
Extended Exp(Extended x);
Extended Sinh(Extended x);
Extended Cosh(Extended x);
void SinhCosh(Extended x, Extended& sinh, Extended& cosh);
Extended Atan(Extended x);
Extended Asin(Extended x);

// The double sine and cosine of the generator: the kernel's result rounded
// once to double.
inline double Sin(double x) { return static_cast<double>(Sin(static_cast<Extended>(x))); }
inline double Cos(double x) { return static_cast<double>(Cos(static_cast<Extended>(x))); }

// True when this thread's floating-point unit computes extended values with
// 64-bit significands rounded to nearest, as the kernels assume. Found by
// arithmetic, not by reading the control word, so it holds whatever the
// compiler or C library.
bool ArithmeticAsAssumed();

// Thrown by RequireArithmeticAsAssumed: a fault of the program's setting,
// not of the data (a run ends with its program-error status).
class ArithmeticError : public std::runtime_error {
public:
    ArithmeticError();
};

// Throws ArithmeticError unless ArithmeticAsAssumed(). Every run, and every
// thread that converts coordinates for it, calls this first: a thread may
// start with another precision (on some systems new threads compute with
// 53-bit significands), and its results would differ from machine to
// machine.
void RequireArithmeticAsAssumed();

// How the kernels went since the program started, counted only in a build
// with SATROVE_CHECK_KERNELS defined, where every fast result is compared
// with the slow path's.
struct CheckCounts {
    long long Calls = 0;
    long long SlowCalls = 0;
    long long Mismatches = 0; // fast result differs from the slow one
    long long Undecided = 0;  // the slow path's own test could not decide
};
CheckCounts CheckCountsSoFar();

} // namespace satrove::kernels
