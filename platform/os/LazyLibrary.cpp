#include "platform/os/LazyLibrary.h"

#include <string>

#include <dlfcn.h>

#include "platform/rtl/SysUtils.h"

namespace platform::detail {

void* LazySymbol(const char* File, const char* Name) {
    // dlopen counts the loads of one library and hands back the same one; it is never unloaded, as the
    // forwarders keep the addresses.
    void* library = dlopen(File, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        throw Exception("Cannot load " + std::string(File) + (why ? ": " + std::string(why) : std::string()));
    }
    void* symbol = dlsym(library, Name);
    if (!symbol) throw Exception("Cannot find " + std::string(Name) + " in " + std::string(File));
    return symbol;
}

} // namespace platform::detail
