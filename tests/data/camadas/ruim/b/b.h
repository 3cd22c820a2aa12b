/*
 * Declares the function that a/a.cpp calls from the neighbouring folder.
 */
#pragma once
int b();
