// Mesa's OSMesa keeps one frame buffer per pixel format for the life of the
// process and never frees it; the leak checker of sanitizer builds is told so.
// Linked into every test program that renders through OSMesa.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libOSMesa.so\n";
}
