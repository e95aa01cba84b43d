#include "engine/video/AvLibrary.h"

#include <dlfcn.h>

#include <future>

extern "C" {
#include <libavutil/avutil.h>
}

namespace engine {

namespace {

#define STEPBACK_SONAME(lib, major) ("lib" lib ".so." AV_STRINGIFY(major))

struct Loaded {
    AvLibrary lib;
    std::string error;
    bool ok = false;
};

Loaded Load() {
    Loaded out;
    // Exactly the major versions the headers describe: the structures read directly
    // (AVFormatContext, AVStream, AVFrame) must have the layout this file was compiled with.
    const char* const sonames[] = {STEPBACK_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR),
                                   STEPBACK_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR),
                                   STEPBACK_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
                                   STEPBACK_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR)};
    void* handles[4] = {};
    for (int i = 0; i < 4; ++i) {
        // Kept open for the life of the process: decoders may run until exit.
        handles[i] = dlopen(sonames[i], RTLD_NOW | RTLD_LOCAL);
        if (!handles[i]) {
            const char* why = dlerror();
            out.error = std::string("the video library ") + sonames[i] + " cannot be opened" + (why ? std::string(": ") + why : "");
            return out;
        }
    }
    auto find = [&](const char* name) -> void* {
        for (void* h : handles)
            if (void* f = dlsym(h, name)) return f;
        return nullptr;
    };
#define STEPBACK_AV_FIND(name)                                                          \
    out.lib.name = reinterpret_cast<decltype(&::name)>(find(#name));                   \
    if (!out.lib.name) {                                                                \
        out.error = "the video libraries have no function " #name;                      \
        return out;                                                                     \
    }
    STEPBACK_AV_FUNCTIONS(STEPBACK_AV_FIND)
#undef STEPBACK_AV_FIND
    out.ok = true;
    return out;
}

}  // namespace

const AvLibrary* AvLibrary::Get(std::string& error) {
    static const Loaded loaded = Load();
    if (!loaded.ok) {
        error = loaded.error;
        return nullptr;
    }
    return &loaded.lib;
}

void AvLibrary::LoadInBackground() {
    static std::future<void> loading = std::async(std::launch::async, [] {
        std::string error;
        Get(error);  // a failure is reported when a clip opens
    });
}

}  // namespace engine
