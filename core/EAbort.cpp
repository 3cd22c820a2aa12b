/*
 * Ends the current action by throwing EAbort with its default text.
 */
#include "EAbort.h"

void Abort() { throw EAbort(); }
