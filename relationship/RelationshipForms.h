#pragma once

// Registers the forms of the customer relationship subsystem by class name.
void registerRelationshipForms();
