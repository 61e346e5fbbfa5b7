#pragma once

#include <dlfcn.h>

namespace tavrel::hosting
{
/** Without a window manager the X server lacks atoms (WM_STATE) that JUCE's windows ask about, and the
    error would end the process: JUCE catches X errors only in its own applications, so a console host
    that opens a plug-in's editor ignores them the same way. Call it after the plug-in has loaded, whose
    start-up may set a handler of its own. */
inline void ignoreXErrors()
{
    auto* x11 = ::dlopen ("libX11.so.6", RTLD_LAZY);
    if (x11 == nullptr)
        return;

    using Handler = int (*) (void*, void*);
    if (auto* setHandler = reinterpret_cast<Handler (*) (Handler)> (::dlsym (x11, "XSetErrorHandler")))
        setHandler ([] (void*, void*) { return 0; });
}
} // namespace tavrel::hosting
