// The RS-274X reader with its number format, aperture definitions and
// macros, then the layer's update (shapes and index).
#include <cstring>

#include "boardkit/camio/FileFormat.h"
#include "boardkit/camio/RS274XParse.h"
#include "boardkit/model/ZrLayerref.h"
#include "fuzz/FuzzTarget.h"

PELLORA_FUZZ_TARGET(gerber) {
    // The import driver hands the reader the file with a zero byte after it.
    char* buffer = new char[size + 1];
    if (size) std::memcpy(buffer, data, size);
    buffer[size] = '\0';
    ZrLayerref* layer = ZrLayerref::Create();
    FileFormat* format = FileFormat::Create(FILE_RS274X, L"fuzz.gbr", buffer, static_cast<int>(size + 1), 2, 5,
                                            ZR_UNIT_INCH, true, ZERO_TRAILING, 0.0, 0.0);
    layer->SetFileFormat(format);
    {
        RS274XParse reader(format, layer);
        reader.ImprotRs274x();
    }
    layer->Update();
    layer->Release();
    return 0;
}
