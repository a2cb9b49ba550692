#pragma once

#include <memory>

#include "boardkit/model/ZrSymbol.h"

namespace camio_test {

// A symbol the test made, released when the holder goes.
struct SymbolDeleter {
    void operator()(ZrSymbol* s) const { s->Release(); }
};
using SymbolPtr = std::unique_ptr<ZrSymbol, SymbolDeleter>;

}  // namespace camio_test
