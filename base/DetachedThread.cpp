/*
 * Starts a detached thread whose work travels through pthread_create's void pointer as a heap
 * object. Ownership passes from the unique_ptr here to the one in runWork once the thread exists.
 */
#include "base/DetachedThread.h"

#include <memory>
#include <system_error>

#include <pthread.h>

namespace {

void* runWork(void* arg)
{
    const std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(arg));
    (*work)();
    return nullptr;
}

} // namespace

void startDetachedThread(std::function<void()> work)
{
    auto owned = std::make_unique<std::function<void()>>(std::move(work));
    pthread_attr_t attr;
    int error = pthread_attr_init(&attr);
    if (error == 0) {
        error = pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
        pthread_t thread;
        // If creation fails, owned still holds the work, and the throw below frees it.
        if (error == 0)
            error = pthread_create(&thread, &attr, runWork, owned.get());
        pthread_attr_destroy(&attr);
    }
    if (error != 0)
        throw std::system_error(error, std::generic_category(), "pthread_create");
    owned.release(); // the thread owns it now
}
