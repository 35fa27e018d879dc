// The process entry: make the main form, run until it is closed.
#include "forms.hpp"
#include "murkel1.h"

#ifdef _WIN32
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
#else
int main()
#endif
{
    try {
        Application->Initialize();
        Application->CreateForm(Form1);
        Application->Run();
    } catch (const Exception& failure) {
        Application->ShowException(failure);
    } catch (...) {
        try {
            throw Exception("");
        } catch (const Exception& failure) {
            Application->ShowException(failure);
        }
    }
    return 0;
}
