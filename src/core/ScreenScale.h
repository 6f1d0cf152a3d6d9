#pragma once
// The visible width and height divided by the design width and height, set once
// at launch (1.0 until then). Every scene scales its dialogs and buttons by them.
extern float TO_SCALE_WIDTH;
extern float TO_SCALE_HEIGHT;

// Back to 1.0 (process reset).
void resetScreenScale();
