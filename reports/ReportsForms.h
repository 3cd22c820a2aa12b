#pragma once

// Registers the forms of the management reports by class name.
void registerReportsForms();
