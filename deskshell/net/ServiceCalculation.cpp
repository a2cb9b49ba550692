// The service client's two JSON posts that bypass the envelope: the
// impedance calculation and the usage-record upload.
#include "deskshell/net/ServiceCipher.h"
#include "deskshell/net/ServiceImpedance.h"
#include "deskshell/net/ServiceText.h"
#include "deskshell/net/ServiceUsage.h"
#include "deskshell/net/zrDataTransManagement.h"
#include "deskshell/net/zrHttpUploadManage.h"

// The returned number is the one left in response.status: -1 when the post fails, -2 when the
// answer is empty or unreadable, otherwise the status the service itself put in its reply. On the
// first two paths msg gets a fixed English text and the figures are not touched.
int zrDataTransManagement::CalculationImpedance(ImpedanceRequest& request, QString url, ImpedanceResponse& response,
                                                int timeoutMs) {
    ServiceImpedanceRequest wire;
    wire.FromImpedanceRequest(request);
    // The wire record's JSON is narrow text, so it passes through a QString to leave as UTF-8.
    const QString text = AnsiStringToQString(wire.ToJson());
    std::string answer;
    zrHttpUploadManage http;
    if (http.PostJsonReply(text.toUtf8().toStdString(), url.toStdString(), answer, timeoutMs) != 0) {
        response.status = -1;
        response.msg = QStringLiteral("post data error");
        return -1;
    }
    ServiceImpedanceReply reply;
    if (answer.empty() || !reply.FromJson(answer)) {
        response.status = -2;
        response.msg = QStringLiteral("parse response error");
        return -2;
    }
    response.status = TextToInt(reply.status);
    response.msg = AnsiStringToQString(reply.msg);
    response.impedance = TextToDouble(reply.impedance);
    for (const std::string& value : reply.incersevalue) response.incersevalue.append(TextToDouble(value));
    return response.status;
}

// Only encrypt equal to 1 enciphers; with another value the list goes out as plain JSON. The
// wrapper object can be joined by hand because Base64 text holds no character that JSON would need
// escaped. The result of the post is returned unchanged.
int zrDataTransManagement::UploadOperationdata(QVector<OperationRecorde>& records, QString url, int& encrypt) {
    std::vector<ServiceUsageRecord> list;
    ServiceUsageRecord::FromOperationRecordes(records, list);
    std::string document = ServiceUsageRecord::ListToJson(list);
    // Enciphered, the document travels as the Base64 text of one member.
    if (encrypt == 1) document = "{\"log\":\"" + AesCbcEncryptBase64(document) + "\"}";
    zrHttpUploadManage http;
    return http.PostJson(document, url.toStdString());
}
