// The leak checker's suppressions for the widget test programs that run under
// the sanitizers. The software renderer keeps its per-buffer state, allocated
// when a context is made current, for the life of the process. Qt's offscreen
// platform leaves its screen (the platform screen, the QScreen with its
// private part and the guard of a pointer to it) as a cycle at exit, even in
// a run of no test; an object of ours that owns a leaked private part or
// guard is still reported through its own allocation. Under the xcb
// platform (the desktop flows, each a program of its own under Xvfb) Qt's
// bus connection leaves a message buffer of libdbus at exit. None is ours
// to mend; the address checks stay on.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libOSMesa.so\n"
           "leak:libqoffscreen.so\n"
           "leak:libdbus-1.so\n"
           "leak:QWindowSystemInterface::handleScreenAdded\n"
           "leak:QScreen::QScreen\n"
           "leak:QPlatformScreen::QPlatformScreen\n"
           "leak:QObject::QObject\n"
           "leak:QtSharedPointer::ExternalRefCountData::getAndRef\n";
}
