/*
 * Defines a through b, so here folder a depends on folder b.
 */
#include "b/b.h"
int a() { return b(); }
