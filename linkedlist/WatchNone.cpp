#include "Watch.h"

void watch(const List& /*working*/, const List& /*second*/) {}
