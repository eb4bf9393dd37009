#include "benchsupport.h"

#include <benchmark/benchmark.h>
