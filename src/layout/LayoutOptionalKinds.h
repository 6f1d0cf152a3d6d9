#pragma once
// The node kinds of the layout readers whose classes live in other parts of
// the code base (scroll layers, particle systems, the 2.x reader), reached
// through one place so that the readers do not depend on their headers.
// Until a kind's class is built in, its nodes are plain layers (with a log
// line) and the lookups for it answer null.
namespace eng {
class Node;
class ParticleSystemQuad;
} // namespace eng
class YKLayerJson;
class YKScrollLayer;

namespace layoutkinds {

// A new, empty 2.x layout, or null when there is no 2.x reader.
YKLayerJson* newLayout2x();

// An autoreleased horizontal or vertical scroll layer, initialised as a layer.
eng::Node* newScrollLayer(bool horizontal);
YKScrollLayer* asScrollLayer(eng::Node* node);
bool isVerticalScrollLayer(eng::Node* node);
void setPaged(eng::Node* node, bool paged);
// Turns the scroll layer's children into its strip (clipping when its clip
// area is on); nothing for other nodes.
void makeStrip(eng::Node* node);

eng::ParticleSystemQuad* asParticle(eng::Node* node);

} // namespace layoutkinds
