#!/usr/bin/env bash
# The core's static libraries given as arguments reference no transcendental
# function of the C library: every sine, cosine, tangent, exponential,
# logarithm, power and inverse comes from the core's own correctly rounded
# kernels, so that the output bits do not depend on the C library. Only
# exactly specified functions (sqrt, fabs, floor, nearbyint, fmod, ...) may
# remain.
set -euo pipefail
names='sin|cos|tan|sincos|asin|acos|atan|atan2|sinh|cosh|tanh|asinh|acosh|atanh|exp|exp2|exp10|expm1|log|log2|log10|log1p|pow|cbrt|erf|erfc|lgamma|tgamma'
status=0
for library in "$@"; do
  if [[ ! -f $library ]]; then
    echo "No library $library to check" >&2
    exit 1
  fi
  found=$(nm -u "$library" | awk '{print $NF}' | grep -E "^(__)?($names)(f|l)?(_finite)?(@.*)?$" | sort -u || true)
  if [[ -n $found ]]; then
    echo "$(basename "$library") references the C library's $(echo "$found" | tr '\n' ' ')" >&2
    status=1
  fi
done
exit $status
