// The b/ beside this file, not the later folder b/.
#include "b/y.h"
int x() { return y(); }
