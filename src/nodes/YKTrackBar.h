#pragma once
// YKTrackBar: a row of equal step pictures with one step shown as selected,
// the page indicator of scroll layers. Step i is a YKSprite of the normal
// picture with tag i at z-order 0; the selected picture is one more YKSprite
// at z-order 1 with tag -1, moved over the selected step (whose own picture
// is hidden meanwhile). Steps are laid out by the width of the selected
// picture, `spacing` apart.
#include <string>

#include "nodes/YKLayer.h"

class YKSprite;

class YKTrackBar : public YKLayer {
public:
    static YKTrackBar* create();
    YKTrackBar() = default;
    ~YKTrackBar() override;
    // The layer's init; the anchor (0.5, 0.5) counts for the position.
    [[nodiscard]] bool init() override;

    // Stores the pictures (the names are copied), scale and spacing, and
    // remakes the steps.
    void setSpriteFile(const char* normalFile, const char* selectedFile, float scale, float spacing);
    // Nothing for n <= 0; otherwise n steps, and the second one selected.
    void setCount(int n);
    int getCount() const { return _count; }
    // Nothing when i is not a step.
    void setSelectIndex(int i);
    int getSelectedIndex() const { return _selectedIndex; }
    // Removes every child and makes the pictures anew (the selected index is
    // kept but not shown until the next setSelectIndex).
    void recreateSprites();

    YKSprite* getSelectedSprite() const { return _selectedSprite; }
    YKBase* clone(bool withTouch, bool withPlainNodes) override;

protected:
    std::string _normalFile;
    std::string _selectedFile;
    bool _hasNormalFile = false;
    float _scale = 1;
    float _spacing = 0;
    int _count = 0;
    int _selectedIndex = -1;
    YKSprite* _selectedSprite = nullptr;
};
