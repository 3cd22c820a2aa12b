/*
 * Shares the relative name "b/y.h" with the header under a/.
 */
#pragma once
int y();
