#pragma once

// Makes the component classes that form descriptions may name known to the reader.
void RegisterStandardClasses();
