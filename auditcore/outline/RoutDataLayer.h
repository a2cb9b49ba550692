#pragma once

#include <vector>

#include "boardkit/model/ZrLayerref.h"

struct RoutNet;

// The rout data layer in step that the rout analysis makes. Besides the drawn
// loops it owns the rout nets they were drawn from and the head of their
// hand-over list (stored under "ptr_layerref_RoutData"), so the nets, their
// loops and the surfaces' "ptr_routLoop" pointers live exactly as long as the
// layer: deleting or replacing the layer frees them, and nothing else does.
class RoutDataLayerref : public ZrLayerref {
public:
    static RoutDataLayerref* Create();
    // Frees the nets with their loops and shapes.
    ~RoutDataLayerref() override;

    // The layer in step as a rout data layer, or null for any other layer.
    static RoutDataLayerref* From(ZrLayerref* layerref);

    // Takes the net over; it is freed with the layer.
    void AdoptNet(RoutNet* net);
    const std::vector<RoutNet*>& GetRoutNets() const { return m_nets; }
    // The head of the hand-over list; the nets link into it in order.
    list_head* GetRoutNetHead() { return &m_head; }

private:
    RoutDataLayerref();

    list_head m_head;
    std::vector<RoutNet*> m_nets;  // owned
};
