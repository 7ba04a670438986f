#include "Watch.h"

void watch(const Job& /*cases*/) {}
