#pragma once
// libcurl, loaded the first time a client is made (see
// platform/os/BibliotecaDinamica.h): the program's start-up does not load it
// and the twenty libraries it depends on. The calls below read as curl's own;
// each goes through the table of the loaded library. Every call is made on a
// handle, and a handle exists only once the library loaded (CurlHandle's
// constructor throws TransferError naming the missing library otherwise).
#include <curl/curl.h>

// Calls through a function pointer are not type-checked by curl's macros.
#undef curl_easy_setopt
#undef curl_easy_getinfo

namespace net::detail {

struct CurlApi {
    CURLcode (*global_init)(long);
    CURL* (*easy_init)();
    void (*easy_cleanup)(CURL*);
    void (*easy_reset)(CURL*);
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    CURLcode (*easy_perform)(CURL*);
    const char* (*easy_strerror)(CURLcode);
    curl_version_info_data* (*version_info)(CURLversion);
    curl_slist* (*slist_append)(curl_slist*, const char*);
    void (*slist_free_all)(curl_slist*);
    curl_mime* (*mime_init)(CURL*);
    void (*mime_free)(curl_mime*);
    curl_mimepart* (*mime_addpart)(curl_mime*);
    CURLcode (*mime_name)(curl_mimepart*, const char*);
    CURLcode (*mime_data)(curl_mimepart*, const char*, size_t);
    CURLcode (*mime_filedata)(curl_mimepart*, const char*);
    CURLcode (*mime_filename)(curl_mimepart*, const char*);
    CURLcode (*mime_type)(curl_mimepart*, const char*);
};

// The loaded library, with its global state initialised once; throws
// TransferError (Local) naming the library when it cannot be loaded.
const CurlApi& curl();

} // namespace net::detail

#define curl_global_init(...) ::net::detail::curl().global_init(__VA_ARGS__)
#define curl_easy_init(...) ::net::detail::curl().easy_init(__VA_ARGS__)
#define curl_easy_cleanup(...) ::net::detail::curl().easy_cleanup(__VA_ARGS__)
#define curl_easy_reset(...) ::net::detail::curl().easy_reset(__VA_ARGS__)
#define curl_easy_setopt(...) ::net::detail::curl().easy_setopt(__VA_ARGS__)
#define curl_easy_getinfo(...) ::net::detail::curl().easy_getinfo(__VA_ARGS__)
#define curl_easy_perform(...) ::net::detail::curl().easy_perform(__VA_ARGS__)
#define curl_easy_strerror(...) ::net::detail::curl().easy_strerror(__VA_ARGS__)
#define curl_version_info(...) ::net::detail::curl().version_info(__VA_ARGS__)
#define curl_slist_append(...) ::net::detail::curl().slist_append(__VA_ARGS__)
#define curl_slist_free_all(...) ::net::detail::curl().slist_free_all(__VA_ARGS__)
#define curl_mime_init(...) ::net::detail::curl().mime_init(__VA_ARGS__)
#define curl_mime_free(...) ::net::detail::curl().mime_free(__VA_ARGS__)
#define curl_mime_addpart(...) ::net::detail::curl().mime_addpart(__VA_ARGS__)
#define curl_mime_name(...) ::net::detail::curl().mime_name(__VA_ARGS__)
#define curl_mime_data(...) ::net::detail::curl().mime_data(__VA_ARGS__)
#define curl_mime_filedata(...) ::net::detail::curl().mime_filedata(__VA_ARGS__)
#define curl_mime_filename(...) ::net::detail::curl().mime_filename(__VA_ARGS__)
#define curl_mime_type(...) ::net::detail::curl().mime_type(__VA_ARGS__)
