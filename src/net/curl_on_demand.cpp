// The libcurl functions the program calls, opened from libcurl on the first call instead
// of linked: libcurl brings some twenty-five libraries (TLS, Kerberos, LDAP, SSH), all
// bound eagerly, whose loading was a third of the program's start-up work over a bare
// Qt window, although nothing reaches the network before the first click.
//
// The definitions are hidden, so that only this program's calls come here and libcurl's
// own calls never do. Without a loadable libcurl every call fails the way libcurl fails.

#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <memory>

#define MOXILO_ON_DEMAND __attribute__((visibility("hidden")))

namespace {

constexpr const char* kLibcurl = "libcurl.so.4";
constexpr const char* kNotLoaded = "libcurl could not be loaded";

struct LibraryCloser {
    void operator()(void* library) const { dlclose(library); }
};

// libcurl's entry points, all found or the library counts as missing.
class Libcurl {
public:
    // Never unloaded: threads libcurl and its TLS libraries started keep thread-local
    // state in them until the process ends (the leak checker walks it at exit).
    Libcurl() : library_(dlopen(kLibcurl, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {
        ready_ = library_ && find(globalInit, "curl_global_init") &&
                 find(globalCleanup, "curl_global_cleanup") &&
                 find(versionInfo, "curl_version_info") && find(easyInit, "curl_easy_init") &&
                 find(easyCleanup, "curl_easy_cleanup") && find(easyPerform, "curl_easy_perform") &&
                 find(easySetopt, "curl_easy_setopt") && find(easyGetinfo, "curl_easy_getinfo") &&
                 find(easyStrerror, "curl_easy_strerror") && find(freeMemory, "curl_free") &&
                 find(slistAppend, "curl_slist_append") &&
                 find(slistFreeAll, "curl_slist_free_all") && find(url, "curl_url") &&
                 find(urlCleanup, "curl_url_cleanup") && find(urlGet, "curl_url_get") &&
                 find(urlSet, "curl_url_set");
    }

    [[nodiscard]] bool ready() const { return ready_; }

    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_global_cleanup) globalCleanup = nullptr;
    decltype(&curl_version_info) versionInfo = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&(curl_easy_setopt)) easySetopt = nullptr;
    decltype(&(curl_easy_getinfo)) easyGetinfo = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;
    decltype(&curl_free) freeMemory = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;
    decltype(&curl_url) url = nullptr;
    decltype(&curl_url_cleanup) urlCleanup = nullptr;
    decltype(&curl_url_get) urlGet = nullptr;
    decltype(&curl_url_set) urlSet = nullptr;

private:
    template <typename Function>
    bool find(Function& entry, const char* name) {
        entry = reinterpret_cast<Function>(dlsym(library_.get(), name));
        return entry != nullptr;
    }

    std::unique_ptr<void, LibraryCloser> library_;
    bool ready_ = false;
};

// Opened once, on the first call; closed after every other static is gone, since the
// first call comes before any user of libcurl is made.
const Libcurl& libcurl() {
    static const Libcurl library;
    return library;
}

using AnyFunction = void (*)();

// libcurl takes an option's one value by the type its number range names.
CURLcode setOption(CURL* handle, CURLoption option, va_list value) {
    const auto set = libcurl().easySetopt;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        return set(handle, option, va_arg(value, long));
    }
    if (option < CURLOPTTYPE_FUNCTIONPOINT) {
        return set(handle, option, va_arg(value, void*));
    }
    if (option < CURLOPTTYPE_OFF_T) {
        return set(handle, option, va_arg(value, AnyFunction));
    }
    if (option < CURLOPTTYPE_BLOB) {
        return set(handle, option, va_arg(value, curl_off_t));
    }
    return set(handle, option, va_arg(value, void*));
}

}  // namespace

extern "C" {

MOXILO_ON_DEMAND CURLcode curl_global_init(long flags) {
    return libcurl().ready() ? libcurl().globalInit(flags) : CURLE_FAILED_INIT;
}

MOXILO_ON_DEMAND void curl_global_cleanup() {
    if (libcurl().ready()) {
        libcurl().globalCleanup();
    }
}

MOXILO_ON_DEMAND curl_version_info_data* curl_version_info(CURLversion version) {
    return libcurl().ready() ? libcurl().versionInfo(version) : nullptr;
}

MOXILO_ON_DEMAND CURL* curl_easy_init() {
    return libcurl().ready() ? libcurl().easyInit() : nullptr;
}

MOXILO_ON_DEMAND void curl_easy_cleanup(CURL* curl) {
    if (libcurl().ready()) {
        libcurl().easyCleanup(curl);
    }
}

MOXILO_ON_DEMAND CURLcode curl_easy_perform(CURL* curl) {
    return libcurl().ready() ? libcurl().easyPerform(curl) : CURLE_FAILED_INIT;
}

// libcurl's signatures put an enum before the "...": its own definitions start the list
// the same way, which clang warns of.
#if defined(__clang__)
#define MOXILO_VA_START_AFTER_ENUM(list, last)                                         \
    _Pragma("clang diagnostic push") _Pragma("clang diagnostic ignored \"-Wvarargs\"") \
        va_start(list, last) _Pragma("clang diagnostic pop")
#else
#define MOXILO_VA_START_AFTER_ENUM(list, last) va_start(list, last)
#endif

// In parentheses: curl.h may define the variadic two as type-checking macros.
MOXILO_ON_DEMAND CURLcode(curl_easy_setopt)(CURL* curl, CURLoption option, ...) {
    if (!libcurl().ready()) {
        return CURLE_FAILED_INIT;
    }
    va_list value;
    MOXILO_VA_START_AFTER_ENUM(value, option);
    const CURLcode code = setOption(curl, option, value);
    va_end(value);
    return code;
}

// Every piece of information is written through a pointer.
MOXILO_ON_DEMAND CURLcode(curl_easy_getinfo)(CURL* curl, CURLINFO info, ...) {
    if (!libcurl().ready()) {
        return CURLE_FAILED_INIT;
    }
    va_list target;
    MOXILO_VA_START_AFTER_ENUM(target, info);
    void* const pointer = va_arg(target, void*);
    va_end(target);
    return libcurl().easyGetinfo(curl, info, pointer);
}

MOXILO_ON_DEMAND const char* curl_easy_strerror(CURLcode code) {
    return libcurl().ready() ? libcurl().easyStrerror(code) : kNotLoaded;
}

MOXILO_ON_DEMAND void curl_free(void* pointer) {
    if (libcurl().ready()) {
        libcurl().freeMemory(pointer);
    }
}

MOXILO_ON_DEMAND curl_slist* curl_slist_append(curl_slist* list, const char* data) {
    return libcurl().ready() ? libcurl().slistAppend(list, data) : nullptr;
}

MOXILO_ON_DEMAND void curl_slist_free_all(curl_slist* list) {
    if (libcurl().ready()) {
        libcurl().slistFreeAll(list);
    }
}

MOXILO_ON_DEMAND CURLU* curl_url() {
    return libcurl().ready() ? libcurl().url() : nullptr;
}

MOXILO_ON_DEMAND void curl_url_cleanup(CURLU* handle) {
    if (libcurl().ready()) {
        libcurl().urlCleanup(handle);
    }
}

MOXILO_ON_DEMAND CURLUcode curl_url_get(CURLU* handle, CURLUPart what, char** part,
                                        unsigned int flags) {
    return libcurl().ready() ? libcurl().urlGet(handle, what, part, flags) : CURLUE_OUT_OF_MEMORY;
}

MOXILO_ON_DEMAND CURLUcode curl_url_set(CURLU* handle, CURLUPart what, const char* part,
                                        unsigned int flags) {
    return libcurl().ready() ? libcurl().urlSet(handle, what, part, flags) : CURLUE_OUT_OF_MEMORY;
}

}  // extern "C"
