#pragma once

// Registers the forms of the fiscal-document subsystem by class name. Each
// service route keeps its clients in its own folder and namespace (manager/,
// enotas/, ibpt/), because the routes share class names such as TCFe.
void registerFiscalForms();
