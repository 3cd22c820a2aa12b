/*
 * Declares the function that b/b.cpp calls from the neighbouring folder.
 */
#pragma once
int a();
