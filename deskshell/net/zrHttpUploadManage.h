#pragma once

#include <QObject>
#include <string>

// The service client's blocking HTTP exchanges with the web service: JSON
// posts and the multipart upload of a file with its request document. Every
// call builds its own manager and request and returns when the exchange has
// ended; make one short-lived instance per exchange, on the thread that uses
// it. An https URL is verified against the CA certificates of "velmora.crt"
// in the program folder; without that file nothing is sent. Texts are UTF-8.
class zrHttpUploadManage : public QObject {
    Q_OBJECT
public:
    explicit zrHttpUploadManage(QObject* parent = nullptr);

    // Posts the JSON text, waiting at most 2000 ms without a byte of the
    // answer: 0, the QNetworkReply error number, or 4 on time-out.
    int PostJson(const std::string& json, const std::string& url);
    // As PostJson with the caller's limit; on 0 `answer` gets the answer
    // text, otherwise it is left untouched.
    int PostJsonReply(const std::string& json, const std::string& url, std::string& answer, int timeoutMs);
    // Uploads the file as part "file" with the request document as part
    // "req_data" and, when not empty, the type text as part "type".
    // 0 code "0"; 2 code "5"; 3 code "10" (`result` gets the data's
    // "result"); 4 code "4" with "1005" in msg; 5 code "4" with "1011";
    // 1 anything else, a transport failure, an unreadable file, or a
    // transfer idle for the idle limit (60 s). `pcburl` and `pushdata` get
    // the data's members of those names when they are not empty, whatever
    // the code; after a transport failure nothing is touched.
    int UploadMultipart(const std::string& requestDocument, const std::string& filePath, const std::string& url,
                        std::string& pcburl, std::string& pushdata, std::string& result, const std::string& type);
};

// The upload of a service request with its file, tried twice when the first
// upload returns 1. Without an upload address configured: 1, nothing sent.
// Otherwise the last upload's 0..5 as 0, 2, 3, 4, 5, 6.
int uploadFileWithRetry(const std::string& envelope, const std::string& filePath, std::string& pcburl,
                        std::string& pushdata, std::string& result, const std::string& type);
