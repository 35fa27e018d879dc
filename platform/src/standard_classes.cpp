#include "standard_classes.hpp"

#include "extctrls.hpp"
#include "stdctrls.hpp"

void RegisterStandardClasses() {
    RegisterComponentClass<TMemo>("TMemo");
    RegisterComponentClass<TTimer>("TTimer");
}
