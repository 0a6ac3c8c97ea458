#include "base/ThreadHandOff.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

#if defined(__SANITIZE_THREAD__)
#define BRINDLE_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define BRINDLE_TSAN 1
#endif
#endif

#ifdef BRINDLE_TSAN
#include <sanitizer/tsan_interface.h>
#endif

namespace handoff {
namespace {

// The sender's writes happen before whatever the receiver does after acquire() on the same token.
void release(const void* token)
{
#ifdef BRINDLE_TSAN
    __tsan_release(const_cast<void*>(token));
#else
    (void)token;
#endif
}

void acquire(const void* token)
{
#ifdef BRINDLE_TSAN
    __tsan_acquire(const_cast<void*>(token));
#else
    (void)token;
#endif
}

} // namespace

void post(QObject* receiver, std::function<void()> work)
{
    if (!receiver || !work)
        return;
    // The parcel is freed on whichever thread drops Qt's call object: it acquires first.
    std::shared_ptr<std::function<void()>> parcel(new std::function<void()>(std::move(work)),
                                                  [](std::function<void()>* p) {
                                                      acquire(p);
                                                      delete p;
                                                  });
    release(parcel.get());
    QMetaObject::invokeMethod(
        receiver,
        [parcel] {
            acquire(parcel.get());
            (*parcel)();
            release(parcel.get());
        },
        Qt::QueuedConnection);
}

void runAndWait(QObject* receiver, const std::function<void()>& work)
{
    if (!receiver || !work)
        return;
    if (QThread::currentThread() == receiver->thread()) {
        work();
        return;
    }
    // Not a blocking queued call: Qt would read its argument block on this thread's stack after the
    // call ran, unseen by the race detector. The caller wakes when the parcel is gone, whether it ran
    // or was dropped with its receiver.
    struct Rendezvous {
        std::mutex mutex;
        std::condition_variable woken;
        bool done = false;
    };
    struct Wake {
        explicit Wake(std::shared_ptr<Rendezvous> rendezvous) : r(std::move(rendezvous)) {}
        Wake(const Wake&) = delete;
        std::shared_ptr<Rendezvous> r;
        ~Wake()
        {
            std::lock_guard lock(r->mutex);
            r->done = true;
            release(r.get()); // the lock alone is not always seen when this runs inside Qt's dispatch
            r->woken.notify_one();
        }
    };
    const auto rendezvous = std::make_shared<Rendezvous>();
    post(receiver, [wake = std::make_shared<Wake>(rendezvous), &work] { work(); });
    std::unique_lock lock(rendezvous->mutex);
    rendezvous->woken.wait(lock, [&] {
        acquire(rendezvous.get());
        return rendezvous->done;
    });
}

} // namespace handoff
