// The GL and OSMesa entry points this tree calls, each forwarding to
// libOSMesa, which is loaded on the first call. OSMesa brings its software
// renderer and LLVM, about 45 MB resident from the moment they are mapped,
// so a process that only reads and checks boards never pays for them; a
// process that draws loads them with its first context.
//
// Each function is looked up once, in the library's own dependency tree
// (never in the process's global scope), so a libGL that Qt brings in can
// not take the calls over. A process that cannot load the library stops
// with a message at the first call, as it used to at start-up.
// The prototypes of the entry points past OpenGL 1.1, for the forwards.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/osmesa.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

// Tried in this order, the versioned name first. Library and LibraryLoaded share the list, so a
// name added here is both loaded and recognised as already loaded.
const char* const kNames[] = {"libOSMesa.so.8", "libOSMesa.so"};

// Returns a handle that is never null, since a failed load ends the process. The handle is never
// closed: the forwards below keep addresses inside the library for the rest of the process, and
// unmapping it would leave them dangling.
void* Library() {
    // The initialiser of a local static runs once even when several threads make their first call
    // together; the others wait until the load is done. Later calls only return the handle.
    static void* handle = [] {
        void* h = nullptr;
        // Once one name has loaded, the rest are skipped. RTLD_NOW binds the library's undefined
        // functions during the load, so an unmet dependency shows here and not in the middle of
        // drawing. RTLD_LOCAL keeps its symbols from serving libraries loaded later, which is why
        // the forwards have to ask for each address through the handle.
        for (const char* name : kNames)
            if (!h) h = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
        // Reached only after both names have failed. dlerror describes the most recent failure, so
        // the message printed is the one for the last name in the list.
        if (!h) {
            std::fprintf(stderr, "OSMesa could not be loaded: %s\n", ::dlerror());
            std::abort();
        }
        return h;
    }();
    return handle;
}

// Whether the process has loaded OSMesa, through these entry points (of
// this or another library's copy) or by linking it.
bool LibraryLoaded() {
    // Goes from false to true once and never back. Only the positive answer is remembered, because
    // a library absent now may be loaded a moment later. It is atomic since any thread may ask,
    // and two threads storing true at once do no harm.
    static std::atomic<bool> seen{false};
    if (seen.load()) return true;
    for (const char* name : kNames) {
        // RTLD_NOLOAD yields a handle only if the library is already mapped and otherwise null, so
        // asking costs no load. A successful call still adds a reference, which has to be given
        // back; the library stays mapped through the reference of whoever loaded it.
        if (void* h = ::dlopen(name, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD)) {
            ::dlclose(h);
            seen.store(true);
            return true;
        }
    }
    return false;
}

// Finds the address of one function, loading the library if this is the first need of it. The
// result is never null, which lets the forwards call through it unchecked.
void* Resolve(const char* name) {
    void* f = ::dlsym(Library(), name);
    // Lookups happen one function at a time, on the first call of each. A library that loads but
    // lacks, say, glCopyImageSubData therefore runs normally until that function is called, and
    // the message then names it.
    if (!f) {
        std::fprintf(stderr, "OSMesa has no %s\n", name);
        std::abort();
    }
    return f;
}

}  // namespace

// Defines `name` with the header's own signature, calling the library's.
#define PELLORA_GL_FORWARD(ret, name, params, args)                                      \
    extern "C" GLAPI ret GLAPIENTRY name params {                                         \
        static const auto real = reinterpret_cast<decltype(&::name)>(Resolve(#name));     \
        return real args;                                                                 \
    }

// Expands to a function of this same name whose static pointer is filled by
// Resolve("OSMesaCreateContextExt") on the first call and reused afterwards. The pointer type
// comes from the header's declaration, so the parameter list must agree with the header. The last
// argument repeats the parameter names in call order; two swapped names of the same type, such as
// depthBits and stencilBits, would compile and pass wrong values.
PELLORA_GL_FORWARD(OSMesaContext, OSMesaCreateContextExt,
                   (GLenum format, GLint depthBits, GLint stencilBits, GLint accumBits, OSMesaContext sharelist),
                   (format, depthBits, stencilBits, accumBits, sharelist))
// Before the library is loaded no context can exist, let alone be current:
// asking does not load it.
extern "C" GLAPI OSMesaContext GLAPIENTRY OSMesaGetCurrentContext(void) {
    // Has to come before the static below, whose initialiser goes through Library and would load
    // it. Null is also what OSMesa itself answers when no context is current, so callers need not
    // tell the two cases apart. The macro has no room for this early return, hence the function
    // written out by hand.
    if (!LibraryLoaded()) return nullptr;
    // Not initialised while the check above returns early; the first call that finds the library
    // loaded fills it in. If the library was mapped by someone else, the dlopen in Library takes a
    // further reference to it.
    static const auto real = reinterpret_cast<decltype(&::OSMesaGetCurrentContext)>(Resolve("OSMesaGetCurrentContext"));
    return real();
}
// From here on the entries are plain forwards, and the first call of any of them loads the library
// if nothing has yet. Each has its own pointer, so their order does not matter, and a repeated
// call such as glVertex2d costs only a check of the static and an indirect call. One macro serves
// functions with and without a result because C++ allows returning a void expression from a void
// function. Functions without parameters, such as glEnd, pass (void) as the parameter list and ()
// as the arguments.
PELLORA_GL_FORWARD(void, OSMesaDestroyContext, (OSMesaContext ctx), (ctx))
PELLORA_GL_FORWARD(GLboolean, OSMesaMakeCurrent,
                   (OSMesaContext ctx, void* buffer, GLenum type, GLsizei width, GLsizei height),
                   (ctx, buffer, type, width, height))
PELLORA_GL_FORWARD(void, glBegin, (GLenum mode), (mode))
PELLORA_GL_FORWARD(void, glBindTexture, (GLenum target, GLuint texture), (target, texture))
PELLORA_GL_FORWARD(void, glClear, (GLbitfield mask), (mask))
PELLORA_GL_FORWARD(void, glClearColor, (GLclampf r, GLclampf g, GLclampf b, GLclampf a), (r, g, b, a))
PELLORA_GL_FORWARD(void, glColor3ub, (GLubyte r, GLubyte g, GLubyte b), (r, g, b))
PELLORA_GL_FORWARD(void, glColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a), (r, g, b, a))
PELLORA_GL_FORWARD(void, glCopyTexSubImage2D,
                   (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei width,
                    GLsizei height),
                   (target, level, xoffset, yoffset, x, y, width, height))
PELLORA_GL_FORWARD(void, glDeleteTextures, (GLsizei n, const GLuint* textures), (n, textures))
PELLORA_GL_FORWARD(void, glDisable, (GLenum cap), (cap))
PELLORA_GL_FORWARD(GLboolean, OSMesaGetColorBuffer,
                   (OSMesaContext c, GLint* width, GLint* height, GLint* format, void** buffer),
                   (c, width, height, format, buffer))
PELLORA_GL_FORWARD(void, glBindFramebuffer, (GLenum target, GLuint framebuffer), (target, framebuffer))
PELLORA_GL_FORWARD(void, glBindRenderbuffer, (GLenum target, GLuint renderbuffer), (target, renderbuffer))
PELLORA_GL_FORWARD(GLenum, glCheckFramebufferStatus, (GLenum target), (target))
PELLORA_GL_FORWARD(void, glCopyImageSubData,
                   (GLuint srcName, GLenum srcTarget, GLint srcLevel, GLint srcX, GLint srcY, GLint srcZ,
                    GLuint dstName, GLenum dstTarget, GLint dstLevel, GLint dstX, GLint dstY, GLint dstZ,
                    GLsizei width, GLsizei height, GLsizei depth),
                   (srcName, srcTarget, srcLevel, srcX, srcY, srcZ, dstName, dstTarget, dstLevel, dstX, dstY, dstZ,
                    width, height, depth))
PELLORA_GL_FORWARD(void, glDeleteFramebuffers, (GLsizei n, const GLuint* framebuffers), (n, framebuffers))
PELLORA_GL_FORWARD(void, glDeleteRenderbuffers, (GLsizei n, const GLuint* renderbuffers), (n, renderbuffers))
PELLORA_GL_FORWARD(void, glFramebufferRenderbuffer,
                   (GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer),
                   (target, attachment, renderbuffertarget, renderbuffer))
PELLORA_GL_FORWARD(void, glFramebufferTexture2D,
                   (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level),
                   (target, attachment, textarget, texture, level))
PELLORA_GL_FORWARD(void, glGenFramebuffers, (GLsizei n, GLuint* framebuffers), (n, framebuffers))
PELLORA_GL_FORWARD(void, glGenRenderbuffers, (GLsizei n, GLuint* renderbuffers), (n, renderbuffers))
PELLORA_GL_FORWARD(void, glRenderbufferStorage, (GLenum target, GLenum internalformat, GLsizei width, GLsizei height),
                   (target, internalformat, width, height))
PELLORA_GL_FORWARD(void, glDisableClientState, (GLenum array), (array))
PELLORA_GL_FORWARD(void, glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))
PELLORA_GL_FORWARD(void, glEnable, (GLenum cap), (cap))
PELLORA_GL_FORWARD(void, glEnableClientState, (GLenum array), (array))
PELLORA_GL_FORWARD(void, glEnd, (void), ())
PELLORA_GL_FORWARD(void, glFeedbackBuffer, (GLsizei size, GLenum type, GLfloat* buffer), (size, type, buffer))
PELLORA_GL_FORWARD(void, glFinish, (void), ())
PELLORA_GL_FORWARD(void, glGenTextures, (GLsizei n, GLuint* textures), (n, textures))
PELLORA_GL_FORWARD(void, glGetFloatv, (GLenum pname, GLfloat* params), (pname, params))
PELLORA_GL_FORWARD(void, glGetIntegerv, (GLenum pname, GLint* params), (pname, params))
PELLORA_GL_FORWARD(GLboolean, glIsEnabled, (GLenum cap), (cap))
PELLORA_GL_FORWARD(GLboolean, glIsTexture, (GLuint texture), (texture))
PELLORA_GL_FORWARD(void, glLoadIdentity, (void), ())
PELLORA_GL_FORWARD(void, glLogicOp, (GLenum opcode), (opcode))
PELLORA_GL_FORWARD(void, glMatrixMode, (GLenum mode), (mode))
PELLORA_GL_FORWARD(void, glOrtho, (GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f),
                   (l, r, b, t, n, f))
PELLORA_GL_FORWARD(void, glPixelStorei, (GLenum pname, GLint param), (pname, param))
PELLORA_GL_FORWARD(void, glPolygonStipple, (const GLubyte* mask), (mask))
PELLORA_GL_FORWARD(void, glPopMatrix, (void), ())
PELLORA_GL_FORWARD(void, glPushMatrix, (void), ())
PELLORA_GL_FORWARD(void, glReadPixels,
                   (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLvoid* pixels),
                   (x, y, width, height, format, type, pixels))
PELLORA_GL_FORWARD(GLint, glRenderMode, (GLenum mode), (mode))
PELLORA_GL_FORWARD(void, glRotated, (GLdouble angle, GLdouble x, GLdouble y, GLdouble z), (angle, x, y, z))
PELLORA_GL_FORWARD(void, glScaled, (GLdouble x, GLdouble y, GLdouble z), (x, y, z))
PELLORA_GL_FORWARD(void, glScissor, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))
PELLORA_GL_FORWARD(void, glStencilFunc, (GLenum func, GLint ref, GLuint mask), (func, ref, mask))
PELLORA_GL_FORWARD(void, glStencilOp, (GLenum fail, GLenum zfail, GLenum zpass), (fail, zfail, zpass))
PELLORA_GL_FORWARD(void, glTexCoord2d, (GLdouble s, GLdouble t), (s, t))
PELLORA_GL_FORWARD(void, glTexImage2D,
                   (GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
                    GLenum format, GLenum type, const GLvoid* pixels),
                   (target, level, internalFormat, width, height, border, format, type, pixels))
PELLORA_GL_FORWARD(void, glTexSubImage2D,
                   (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height,
                    GLenum format, GLenum type, const GLvoid* pixels),
                   (target, level, xoffset, yoffset, width, height, format, type, pixels))
PELLORA_GL_FORWARD(void, glTexEnvi, (GLenum target, GLenum pname, GLint param), (target, pname, param))
PELLORA_GL_FORWARD(void, glTexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param))
PELLORA_GL_FORWARD(void, glTranslated, (GLdouble x, GLdouble y, GLdouble z), (x, y, z))
PELLORA_GL_FORWARD(void, glVertex2d, (GLdouble x, GLdouble y), (x, y))
PELLORA_GL_FORWARD(void, glVertex2f, (GLfloat x, GLfloat y), (x, y))
PELLORA_GL_FORWARD(void, glVertexPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* pointer),
                   (size, type, stride, pointer))
PELLORA_GL_FORWARD(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))
