#pragma once

#include "backend.hpp"
#include "controls.hpp"

backend::Font NativeFont(const TFont& font);
