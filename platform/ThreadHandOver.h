#pragma once

// Hand-overs between threads that ThreadSanitizer cannot see by itself.
//
// Qt is not built for the race checker: the locks behind its posted events,
// queued signals and QThread::wait are invisible to it. So that it still
// knows what one thread did before another read it, the points where our
// code posts to another thread and where a thread receives what was posted
// are marked here: a thread's release happens before every later acquire of
// any thread. In every other build these are empty inline functions.
//
// Who marks what:
// - a worker thread emits across threads through EmitAcross (the queued
//   copy of the arguments, made inside Qt, is handed over with it);
// - the test programs' application object acquires before it delivers an
//   event and releases after (deskshell/testsupport/DeskShellTestMain.cpp);
// - a QThread of ours releases as it finishes (ReleaseWhenFinished), and
//   QThread::wait acquires in the test programs (DeskShellTestMain.cpp).

#if defined(QT_CORE_LIB)
#include <QThread>
#endif

// gcc says it builds for the checker with __SANITIZE_THREAD__, clang
// through __has_feature.
#if defined(__SANITIZE_THREAD__)
#define PELLORA_THREAD_HAND_OVER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PELLORA_THREAD_HAND_OVER 1
#endif
#endif

#if defined(PELLORA_THREAD_HAND_OVER)
extern "C" {
void __tsan_acquire(void* address);
void __tsan_release(void* address);
void __tsan_ignore_thread_begin();
void __tsan_ignore_thread_end();
}
#endif

namespace platform {

#if defined(PELLORA_THREAD_HAND_OVER)
// One token for the whole process (an inline function's static is one object
// across the shared libraries).
inline char& HandOverToken() {
    static char token;
    return token;
}
inline void HandOverRelease() { __tsan_release(&HandOverToken()); }
inline void HandOverAcquire() { __tsan_acquire(&HandOverToken()); }
#else
inline void HandOverRelease() {}
inline void HandOverAcquire() {}
#endif

// Runs `post`, which emits a signal (or invokes a call) received on another
// thread: what this thread did before is released to the receiver; the copy
// Qt makes of the arguments for the queued call is not recorded, since the
// receiver reads it only after Qt's own, invisible hand-over (nothing else
// happens in the call on this thread: the receivers are on other threads).
// A blocking call's receiver released what it wrote before the call returns.
template <typename Emit>
void EmitAcross(Emit&& post) {
#if defined(PELLORA_THREAD_HAND_OVER)
    HandOverRelease();
    __tsan_ignore_thread_begin();
    post();
    __tsan_ignore_thread_end();
    HandOverAcquire();
#else
    post();
#endif
}

#if defined(QT_CORE_LIB)
#if defined(PELLORA_THREAD_HAND_OVER)
// Released as it goes: made on an ending thread and deleted later, it goes
// in the thread's last pass of deferred deletions, after the finished
// signal has been handed to every receiver.
class HandOverAtThreadEnd : public QObject {
public:
    ~HandOverAtThreadEnd() override { HandOverRelease(); }
};
#endif

// Has the thread release when it finishes, after its run and after what Qt
// does with the thread object on the way out (the finished signal).
inline void ReleaseWhenFinished(QThread* thread) {
#if defined(PELLORA_THREAD_HAND_OVER)
    QObject::connect(
        thread, &QThread::finished, thread, [] { (new HandOverAtThreadEnd)->deleteLater(); }, Qt::DirectConnection);
#else
    (void)thread;
#endif
}
#endif

}  // namespace platform
