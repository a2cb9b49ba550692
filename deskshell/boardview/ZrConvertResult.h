#pragma once

#include <QString>

// The outcome of a design-file conversion, handed by the service client to
// the loading thread that waits for it.
struct ZrConvertResult {
    // Local paths of the downloaded files; empty after a failed download.
    QString bomPath;
    QString coordinatePath;
    QString gerberPath;
    // 0 success, -10 Gerber download failed, -1 wait cancelled, any other
    // value the service's own failure code.
    int result = 0;
    // MD5 text of the uploaded design file: identifies the upload.
    QString md5;
};
