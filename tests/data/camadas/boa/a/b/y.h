/*
 * Declares the y that x.cpp, one folder up, includes as "b/y.h".
 */
#pragma once
int y();
