// System unit: the root of the object model and the text type.
#pragma once

#include <string>

// Text is 8-bit, owned by value and length-counted. Where it leaves ASCII it
// holds UTF-8, which the Win32 backend converts for the wide API.
using AnsiString = std::string;

// Root of every class of the component model. Objects of the model have
// identity: they are never copied or moved.
class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};
