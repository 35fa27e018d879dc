// The component classes' values in the terms of the seam, which each backend
// maps onto its desktop.
#pragma once

#include "backend.hpp"
#include "controls.hpp"

backend::Font NativeFont(const TFont& font);
backend::Color NativeColor(TColor color);
// Whether `color` names a system colour that the layer knows.
bool IsKnownColor(TColor color);
