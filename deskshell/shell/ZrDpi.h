#pragma once

#include "deskshell/shell/ZrApp.h"

// The DPI factor that pixel sizes of the user interface are scaled by: the
// application object's, or 1.0 while that is not measured yet (a factor of 0
// would shrink every window to nothing).
inline double ZrDpiFactor()
{
    const double factor = ZrApp::GetInstance()->GetDpiScale();
    return factor > 0.0 ? factor : 1.0;
}

// `pixels` times the DPI factor, truncated toward zero.
inline int ZrScaled(int pixels)
{
    return static_cast<int>(pixels * ZrDpiFactor());
}
