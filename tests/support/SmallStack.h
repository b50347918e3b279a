#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>
#include <stdexcept>

// Runs `work` on a thread with a small stack, as a host's scanning or
// loading thread may have, and waits for it. A loader that recurses once per
// level of its input crashes here long before it would on the main thread.
inline void runOnSmallStack (const std::function<void()>& work, std::size_t stackBytes = 256 * 1024)
{
    pthread_attr_t attributes;
    pthread_attr_init (&attributes);
    pthread_attr_setstacksize (&attributes, stackBytes);

    auto body = [] (void* argument) -> void*
    {
        (*static_cast<const std::function<void()>*> (argument))();
        return nullptr;
    };

    pthread_t thread;
    const auto started = pthread_create (&thread, &attributes, body, const_cast<std::function<void()>*> (&work));
    pthread_attr_destroy (&attributes);
    if (started != 0)
        throw std::runtime_error ("cannot start a thread");
    pthread_join (thread, nullptr);
}
