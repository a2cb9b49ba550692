#pragma once

#include <string>

#include <gtest/gtest.h>

#include "boardkit/camio/FileFormat.h"

class ZrLayerref;

// Test harness shared by the CAM reader tests.
namespace camio_test {

// An in-memory format record over a copy of the text (with a terminating zero
// byte counted in the length, as the import driver makes them): 2 integer and
// 5 decimal digits, inch, absolute, trailing zeros omitted, no offset, unless
// the caller changes the fields afterwards.
FileFormat* MakeFormat(const std::string& text, FileType type = FILE_RS274X);

// A layer in step read from Gerber text, released with the holder.
struct GerberLayer {
    ZrLayerref* layer = nullptr;
    FileFormat* format = nullptr;
    bool positive = true;
    GerberLayer() = default;
    GerberLayer(const GerberLayer&) = delete;
    GerberLayer& operator=(const GerberLayer&) = delete;
    ~GerberLayer();
};

// Reads the text into a new layer ref; the format stays with the holder.
void ReadGerber(const std::string& text, GerberLayer& out);

// One text per layer ref: entity counts by kind, the symbols (index, kind,
// name, box size), then the entities sorted, coordinates rounded to 1e-6 mm,
// each with its symbol index and polarity.
std::string DumpLayer(ZrLayerref* layer);

// The area of the union of every entity of the layer, polarity honoured.
double UnionArea(ZrLayerref* layer);

// Compares the text with the golden file tests/golden/<name> of this folder.
// With PELLORA_UPDATE_GOLDEN set in the environment the file is written.
::testing::AssertionResult MatchesGolden(const std::string& name, const std::string& text);

// Whether the Gerber reader turns aperture definitions into symbols, which
// reading flashes and draws back depends on.
bool ReaderDefinesApertures();

// The shared test-data folder, or "" when it is absent (PELLORA_TESTDATA
// in the environment overrides the build's setting).
std::string TestDataDir();

}  // namespace camio_test
