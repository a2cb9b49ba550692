// The Excellon drill and rout reader, seeded from the file's header as the
// import driver does, then the layer's update.
#include <cstring>

#include "boardkit/camio/ExcellonParse.h"
#include "boardkit/camio/FileFormat.h"
#include "boardkit/model/ZrLayerref.h"
#include "fuzz/FuzzTarget.h"

PELLORA_FUZZ_TARGET(excellon) {
    char* buffer = new char[size + 1];
    if (size) std::memcpy(buffer, data, size);
    buffer[size] = '\0';
    ZrLayerref* layer = ZrLayerref::Create();
    FileFormat* format = FileFormat::Create(FILE_EXCELLON, L"fuzz.drl", buffer, static_cast<int>(size), 2, 4,
                                            ZR_UNIT_INCH, true, ZERO_TRAILING, 0.0, 0.0);
    ExcellonParse::SeedFormatFromHeader(buffer, format);
    layer->SetFileFormat(format);
    {
        ExcellonParse reader(format, layer);
        // The first byte decides the mode, so both paths are reached.
        reader.SetRout(size > 0 && (data[0] & 1));
        reader.ImportExcellon();
    }
    layer->Update();
    layer->Release();
    return 0;
}
