#pragma once

#include "boardkit/model/ZrObject.h"

// Moves every node of one intrusive list to the end of the other, in order.
inline void list_move_all(list_head* from, list_head* to) {
    while (!list_empty(from)) {
        list_head* n = from->next;
        list_del(n);
        list_add_tail(n, to);
    }
}

// Exchanges the nodes of two lists, each keeping its order.
inline void list_swap(list_head* a, list_head* b) {
    list_head keep;
    list_init(&keep);
    list_move_all(a, &keep);
    list_move_all(b, a);
    list_move_all(&keep, b);
}
