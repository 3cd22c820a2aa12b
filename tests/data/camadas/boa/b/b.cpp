/*
 * Defines b through a, so folder b depends on folder a.
 */
#include "a/a.h"
int b() { return a(); }
