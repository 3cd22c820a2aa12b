#pragma once

namespace os {

// With TZ unset, the C library looks at the system's time zone file again
// before every local-time conversion (a file status call each time: tens per
// posting, hundreds of thousands in a bank file). Naming that same file in TZ
// makes it read it once. A TZ already set is kept. Call it first thing in
// main, before any thread starts.
void FixaFusoHorarioDoSistema();

} // namespace os
