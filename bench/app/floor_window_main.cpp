// The program's memory floor: the minimal window (with --chinese, in the program's Chinese
// face) that has also fetched one address with bare libcurl, given as --transfer URL,
// before it shows itself: what the program's own libraries cost at least, Debian's libcurl
// and all it loads included.

#include <curl/curl.h>

#include <string>

#include "minimal_window.h"
#include "moxilo/bench/bare_curl.h"

namespace {

// One transfer on a fresh handle, as the program's page client makes them.
void transferOnce(const std::string& url) {
    const moxilo::bench::BareHandle handle(curl_easy_init());
    std::string body;
    curl_easy_setopt(handle.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, moxilo::bench::keepBytes);
    curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &body);
    curl_easy_perform(handle.get());
}

}  // namespace

int main(int argc, char* argv[]) {
    return moxilo::bench::runMinimalWindow(argc, argv, [](const QStringList& arguments) {
        const qsizetype option = arguments.indexOf(QStringLiteral("--transfer"));
        if (option >= 0 && option + 1 < arguments.size()) {
            transferOnce(arguments.at(option + 1).toStdString());
        }
    });
}
