#pragma once
// Registers the administration forms (users, groups, operations, protocols,
// system and versions) with the form registry.
void registerAdminForms();
