/*
 * Ties the life of the rout nets to their layer: adopted nets are deleted in the destructor, each
 * one taken off the hand-over list before its memory goes.
 */
#include "auditcore/outline/RoutDataLayer.h"

#include "auditcore/outline/RoutLoop.h"

RoutDataLayerref::RoutDataLayerref() {
    list_init(&m_head);
}

RoutDataLayerref* RoutDataLayerref::Create() {
    return new RoutDataLayerref();
}

RoutDataLayerref::~RoutDataLayerref() {
    for (RoutNet* net : m_nets) {
        list_del(&net->links);
        delete net;
    }
    list_init(&m_head);
}

RoutDataLayerref* RoutDataLayerref::From(ZrLayerref* layerref) {
    return dynamic_cast<RoutDataLayerref*>(layerref);
}

void RoutDataLayerref::AdoptNet(RoutNet* net) {
    if (net) m_nets.push_back(net);
}
