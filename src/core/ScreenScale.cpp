/*
 * Holds two process-wide scale factors that start at 1.0.
 */
#include "core/ScreenScale.h"

float TO_SCALE_WIDTH = 1.0f;
float TO_SCALE_HEIGHT = 1.0f;

void resetScreenScale() {
    TO_SCALE_WIDTH = 1.0f;
    TO_SCALE_HEIGHT = 1.0f;
}
