#include "platform/DrawingSurface.h"

namespace platform {

namespace {

// The context current on this thread. A weak pointer, so that a destroyed
// context never comes back as current.
std::weak_ptr<GLContext>& CurrentSlot() {
    thread_local std::weak_ptr<GLContext> current;
    return current;
}

}  // namespace

GLContext::~GLContext() = default;

bool GLContext::MakeCurrent() {
    std::shared_ptr<GLContext> previous = CurrentSlot().lock();
    if (previous.get() == this) return BindCurrent();
    if (previous) previous->UnbindCurrent();
    CurrentSlot().reset();
    if (!BindCurrent()) return false;
    CurrentSlot() = weak_from_this();
    return true;
}

bool GLContext::IsCurrent() const {
    return CurrentSlot().lock().get() == this;
}

std::shared_ptr<GLContext> GLContext::Current() {
    return CurrentSlot().lock();
}

void GLContext::ReleaseCurrent() {
    if (std::shared_ptr<GLContext> current = CurrentSlot().lock()) current->UnbindCurrent();
    CurrentSlot().reset();
}

void GLContext::Restore(const std::weak_ptr<GLContext>& context) {
    if (std::shared_ptr<GLContext> c = context.lock()) {
        if (c->MakeCurrent()) return;
    }
    ReleaseCurrent();
}

}  // namespace platform
