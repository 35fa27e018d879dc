// The main form: a black screen of aqua noise, refilled on every timer tick.
#pragma once

#include "classes.hpp"
#include "controls.hpp"
#include "extctrls.hpp"
#include "forms.hpp"
#include "stdctrls.hpp"

// The published fields come first among TForm1's bases, so that they already
// exist when TForm's constructor reads the form description into them.
struct TForm1Fields {
    TMemo* Memo1 = nullptr;
    TTimer* Timer1 = nullptr;
};

class TForm1 : public TForm1Fields, public TForm {
public:
    explicit TForm1(TComponent* Owner);
    ~TForm1() override;

    void Timer1Timer(TObject* Sender);
};

extern TForm1* Form1;

// One frame of noise: 20 lines of 32 glyphs, each line ending in a line
// feed. Every glyph costs exactly one rand() call, taken in reading order, so
// a frame is a pure function of the C library's generator state.
AnsiString BuildNoiseFrame();

// The glyph a value drawn from rand() stands for. `drawn` is what rand()
// returned, so it is never negative.
char NoiseGlyph(int drawn);
