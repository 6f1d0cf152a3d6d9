// The phone-booth call: Zelly walks into the booth, calls and walks out.
#include "map/P000.h"

void P000::playZellyCall(Ai* booth) { _phoneBooth = booth; }
void P000::checkZellyCall() {}
void P000::zellyDoCall() {}
