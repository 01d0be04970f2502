/*
 * Turns a FetchError into the numbered status text of a failed Response, and marks responses as
 * failed. markFailed records the error and its message on an existing response, and failedResponse
 * builds a new one through it, so status and error are set together.
 */
#include "moxilo/net/response.h"

namespace moxilo::net {

// Each message opens with its three-digit code and a space.
text::Text fetchErrorMessage(FetchError error) {
    // Code page 936 bytes; the UTF-8 form of each text is in the comment beside it.
    switch (error) {
        case FetchError::none:
            // No error maps to the empty text.
            return {};
        case FetchError::platformUnsupported:  // 700 当前系统不支持WinHttp服务!
            return "700 "
                   "\xB5\xB1\xC7\xB0\xCF\xB5\xCD\xB3\xB2\xBB\xD6\xA7\xB3\xD6WinHttp\xB7\xFE\xCE\xF1"
                   "!";
        case FetchError::badUrl:  // 701 解析URL地址失败!
            return "701 \xBD\xE2\xCE\xF6URL\xB5\xD8\xD6\xB7\xCA\xA7\xB0\xDC!";
        case FetchError::sessionFailed:  // 702 创建WinHttp会话失败!
            return "702 \xB4\xB4\xBD\xA8WinHttp\xBB\xE1\xBB\xB0\xCA\xA7\xB0\xDC!";
        case FetchError::connectionFailed:  // 703 创建WinHttp连接失败!
            return "703 \xB4\xB4\xBD\xA8WinHttp\xC1\xAC\xBD\xD3\xCA\xA7\xB0\xDC!";
        case FetchError::requestFailed:  // 704 创建WinHttp请求失败!
            return "704 \xB4\xB4\xBD\xA8WinHttp\xC7\xEB\xC7\xF3\xCA\xA7\xB0\xDC!";
        case FetchError::timeoutsFailed:  // 705 设置超时时间失败!
            return "705 \xC9\xE8\xD6\xC3\xB3\xAC\xCA\xB1\xCA\xB1\xBC\xE4\xCA\xA7\xB0\xDC!";
        case FetchError::credentialsFailed:  // 707 设置代理凭证失败!
            return "707 \xC9\xE8\xD6\xC3\xB4\xFA\xC0\xED\xC6\xBE\xD6\xA4\xCA\xA7\xB0\xDC!";
        case FetchError::cookieOptionFailed:  // 708 禁止自动设置Cookies失败!
            return "708 \xBD\xFB\xD6\xB9\xD7\xD4\xB6\xAF\xC9\xE8\xD6\xC3"
                   "Cookies\xCA\xA7\xB0\xDC!";
        case FetchError::redirectOptionFailed:  // 709 重定向设置失败!
            return "709 \xD6\xD8\xB6\xA8\xCF\xF2\xC9\xE8\xD6\xC3\xCA\xA7\xB0\xDC!";
        case FetchError::headersRejected:  // 710 设置协议头失败!
            return "710 \xC9\xE8\xD6\xC3\xD0\xAD\xD2\xE9\xCD\xB7\xCA\xA7\xB0\xDC!";
        case FetchError::sendFailed:  // 711 发送请求失败!
            return "711 \xB7\xA2\xCB\xCD\xC7\xEB\xC7\xF3\xCA\xA7\xB0\xDC!";
        case FetchError::noResponse:  // 712 服务器未响应!
            return "712 \xB7\xFE\xCE\xF1\xC6\xF7\xCE\xB4\xCF\xEC\xD3\xA6!";
        case FetchError::readFailed:  // 713 读取数据失败!
            return "713 \xB6\xC1\xC8\xA1\xCA\xFD\xBE\xDD\xCA\xA7\xB0\xDC!";
    }
    // This is reached only by a value outside the listed enumerators, which also gets the empty
    // text.
    return {};
}

// The status is overwritten with the message, so any status text the response held is lost. With
// keepBody false the body is emptied as well.
void markFailed(Response& response, FetchError error, bool keepBody) {
    response.error = error;
    response.status = fetchErrorMessage(error);
    // Keeping the body lets a caller hand back what arrived of a cut-short body along with the
    // error.
    if (!keepBody) {
        response.body.clear();
    }
}

Response failedResponse(FetchError error) {
    Response response;
    // Relies on markFailed's default for keepBody.
    markFailed(response, error);
    return response;
}

}  // namespace moxilo::net
