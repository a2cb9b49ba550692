// The analysis window and the web shop: the part-number lookup of the
// material-code check, the search cell of each row, the cart count and
// cart page, the order online, and the one routine that opens a page.
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>

#include "deskshell/bom/WebShopRules.h"
#include "deskshell/bom/zrBomFileAnalysis.h"
#include "deskshell/net/NetFacadeSettings.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/shell/DeskShell.h"
#include "deskshell/shell/zrWebSiteMangement.h"
#include "deskshell/shell/zrPushButton.h"
#include "ui_zrBomFileAnalysis.h"

namespace {

// Connects the BOM table with the web shop: it looks up part numbers, opens search, cart and order
// pages and keeps the cart count fresh. A click in a search cell reaches searchComponents, which
// builds a URL from the row's record and passes it to openHtmlDlg, as the cart and the order do
// with theirs. openHtmlDlg checks the login, fetches a link where the host needs one and adds the
// account before the page is shown. The cart count runs on cartCountTimer, which eventFilter
// starts on show and stops on close.
constexpr int kShopTimeoutMs = 2000;
constexpr int kFirstCartTickMs = 1000;
constexpr int kCartTickMs = 10000;
constexpr int kOrderPageLink = 10;
constexpr int kSearchPageLink = 14;
constexpr int kCartPageLink = 15;
// One file column and the three result columns that the table appends after it make 4; with fewer
// there is no BOM to search.
constexpr int kMinimumColumns = 4;

// The standard columns a search looks at, in order: Partnumber 1,
// Partnumber 2, Value, Footprint, Description 1, Description 2.
const int kSearchColumns[] = {6, 7, 0, 3, 1, 2};

QString ShopEndpoint(const char* path)
{
    return net_facade_settings::ShopApiHost() + QLatin1String(path);
}

}  // namespace

// Returns -1 for an empty part number, otherwise the code read from the reply. The two output
// texts change only on code 0, and then just those the reply contains, so the caller's earlier
// values can remain.
int onSearchPartNumber(std::string partNumber, std::string& package, std::string& description)
{
    if (partNumber.empty())
        return -1;
    const QString body = webshop::SignedBody(QStringLiteral("partnum"), QString::fromStdString(partNumber),
                                             net_facade_settings::ShopSignKey());
    QString reply;
    // The transport's own result is not consulted: a failed post leaves the
    // reply empty, which reads as -2.
    ZrNetConnect::HttpPost(body, ShopEndpoint(webshop::packageInfoPath()), reply, kShopTimeoutMs);
    const webshop::PackageReply answer = webshop::ReadPackageReply(reply);
    if (answer.code == 0) {
        if (answer.hasPackage)
            package = answer.package.toStdString();
        if (answer.hasDescription)
            description = answer.description.toStdString();
    }
    return answer.code;
}

// Only the value 1 gives the style of a searched row; any other value gives the plain blue link.
QString zrBomFileAnalysis::searchButtonStyle(int searched)
{
    if (searched != 1)
        return QStringLiteral("background-color: transparent;text-decoration:underline;border: none;color:%1;")
            .arg(QStringLiteral("#0000FF"));
    return QStringLiteral("QPushButton{border-radius:0px;border-image: url(:/icon/img/bomsearch.png);"
                          "background-color: transparent;text-decoration:underline;border: none;color:#0000FF;}"
                          "QToolTip{background-color:#FFFFFF;}");
}

// Returns null when the table has too few columns, so the caller must check. The new cell has no
// parent yet, and its button and layout belong to it. The row argument is ignored:
// searchComponents finds the row at the click, which stays right after rows have been inserted or
// removed above.
QWidget* zrBomFileAnalysis::buildSearchCell(int, int searched)
{
    if (form->tableWidgetExcelDisplay->columnCount() < kMinimumColumns)
        return nullptr;
    auto* cell = new QWidget;
    cell->setObjectName(QStringLiteral("widgetsearch"));
    // What the cell shows, so that a redraw can keep it.
    cell->setProperty("searched", searched);
    auto* layout = new QHBoxLayout(cell);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* button = new QPushButton(tr("search"), cell);
    button->setObjectName(QStringLiteral("pushbuttoncheck"));
    QSizePolicy policy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    policy.setHorizontalStretch(0);
    policy.setVerticalStretch(0);
    button->setSizePolicy(policy);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(searchButtonStyle(searched));
    if (searched == 1)
        button->setToolTip(tr("The part number has been searched.Click \"Search\" view it"));
    connect(button, &QPushButton::clicked, this, &zrBomFileAnalysis::searchComponents);
    layout->addWidget(button);
    return cell;
}

void zrBomFileAnalysis::searchComponents()
{
    blinkCheckButton = false;
    // sender() is the clicked button, so this slot works only when a signal calls it.
    const int row = rowOfCellWidget(qobject_cast<QWidget*>(sender()));
    if (row < 0)
        return;
    const QString url = buildSearchUrl(row);
    if (!url.isEmpty())
        openHtmlDlg(url, 1);
}

// Returns an empty URL when the row has no record or the search page has no address. Otherwise it
// collects the row's texts in the order of kSearchColumns and lets ChooseSearchText pick one.
QString zrBomFileAnalysis::buildSearchUrl(int row)
{
    const QString prefix = zrWebSiteMangement::GetInstance()->GetUrl(kSearchPageLink);
    const STUFILEDATA* record = recordAtRow(row);
    if (!record || prefix.isEmpty())
        return QString();
    QStringList candidates;
    for (int code : kSearchColumns) {
        // The code is a standard column, the result its place in the file. With Partnumber 1 in
        // file column 4, code 6 gives cells[4] as the first candidate. A code without a column, or
        // a record too short for it, adds nothing, so a candidate's position does not tell its
        // code.
        const int column = fileEdit->GetColByCode(code);
        if (column >= 0 && column < static_cast<int>(record->cells.size()))
            candidates << QString::fromStdString(record->cells[static_cast<size_t>(column)]);
    }
    return webshop::SearchPageUrl(prefix, webshop::ChooseSearchText(candidates));
}

// With custom 1, as the search uses it, the page goes out through openSearchHtml and the method
// ends. With 0, as the cart and the order use it, the page goes to a tab of the main widget, if
// there is one, and to the browser. Without a login nothing happens.
void zrBomFileAnalysis::openHtmlDlg(QString url, int custom)
{
    ZrNetConnect* net = ZrNetConnect::GetInstance();
    if (net->GetLoginState() != 1)
        return;
    QString page = url;
    // A host whose state is not 1 is not opened directly: the service is given the URL as redirect
    // and its link takes the URL's place. If that call fails, no page opens, and the user sees a
    // message only when the service sent one.
    if (zrWebSiteMangement::GetInstance()->GetHostState(url) != 1) {
        ZrNetOrderInfoData record;
        record.union_type = QStringLiteral("2");
        record.redirect = url;
        QString link;
        QString spare;
        QString message;
        if (net->GetOrderMake(record, link, spare, message) != 0) {
            if (!message.isEmpty())
                showMessage(message);
            return;
        }
        page = link;
    }
    // A page of the service's own shop keeps what the user does there under
    // the user's account.
    page = webshop::AccountPageUrl(page, net_facade_settings::ShopApiHost(), net->GetUserId(),
                                   net_facade_settings::ShopSignKey());
    if (custom == 1) {
        Q_EMIT openSearchHtml(page);
        return;
    }
    if (winMsg && winMsg->mainWidget)
        Q_EMIT winMsg->mainWidget->newUrlTab(1, page);
    // The document window's tab does not show the page: the browser does.
    openSearchDlg(page);
}

void zrBomFileAnalysis::openSearchDlg(QString url)
{
    // Web pages only: nothing the service hands back may start a program
    // or open a local file.
    const QUrl page(url, QUrl::TolerantMode);
    // An address without a scheme gives an empty text here and is therefore not opened.
    const QString scheme = page.scheme().toLower();
    if (page.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        QDesktopServices::openUrl(page);
}

void zrBomFileAnalysis::openShoppingCar()
{
    blinkCheckButton = false;
    openHtmlDlg(zrWebSiteMangement::GetInstance()->GetUrl(kCartPageLink), 0);
    close();
}

void zrBomFileAnalysis::sendShoppingNum()
{
    // Restarted before the early return, so the 10-second rhythm replaces the first 1-second tick
    // and goes on even while no user is known or a request is still busy.
    cartCountTimer->start(kCartTickMs);
    const QString user = ZrNetConnect::GetInstance()->GetUserId();
    if (user.isEmpty() || cartRequestBusy)
        return;
    // Keeps a second call from posting while this one still waits for its reply.
    cartRequestBusy = true;
    const QString body = webshop::SignedBody(QStringLiteral("unionid"), user, net_facade_settings::ShopSignKey());
    QPointer<zrBomFileAnalysis> self(this);
    QString reply;
    ZrNetConnect::HttpPost(body, ShopEndpoint(webshop::cartCountPath()), reply, kShopTimeoutMs);
    // The window may be gone when the post returns; from here on members are touched, so the
    // pointer is checked first.
    if (!self)
        return;
    int count = 0;
    // An unreadable reply leaves the count on the button as it was.
    if (webshop::ReadCartCount(reply, count))
        refreshShoppingNum(count);
    cartRequestBusy = false;
}

void zrBomFileAnalysis::refreshShoppingNum(int num)
{
    form->pushButtonShopping->SetCountText(webshop::CartCountText(num));
}

// Handles events of the window itself and of the table's viewport, which buildHeader registers.
// The event is only observed: it goes on to ZrDialog in every case.
bool zrBomFileAnalysis::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && event->type() == QEvent::Show) {
        // The first cart request comes one second after the window shows; sendShoppingNum then
        // changes the interval to ten.
        cartCountTimer->start(kFirstCartTickMs);
    } else if (watched == this && event->type() == QEvent::Close) {
        cartCountTimer->stop();
        blinkTimer->stop();
        blinkCheckButton = false;
        setBtnStyle(true);
    } else if (event->type() == QEvent::Resize && watched == form->tableWidgetExcelDisplay->viewport()) {
        // A larger viewport can bring rows into view that have no cells yet.
        showCellsNearViewport();
    }
    return ZrDialog::eventFilter(watched, event);
}

// Returns an empty text both for a cancelled dialog and for an unusable number, so bomOnline has
// one case to test. The pattern takes 1 to 999999999 and refuses 0 or 007.
QString zrBomFileAnalysis::askPurchaseSets()
{
    QInputDialog dialog(this);
    dialog.setWindowTitle(tr("Order Online"));
    dialog.setLabelText(tr("Purchase Sets:"));
    dialog.setTextValue(QStringLiteral("10"));
    // Whole numbers from 1 up only: the number goes into the order page.
    if (auto* edit = dialog.findChild<QLineEdit*>())
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[1-9][0-9]{0,8}")), edit));
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QString text = dialog.textValue();
    // Checked again because a validator restricts typing but does not by itself keep the dialog
    // from being accepted with an empty field.
    return webshop::IsPurchaseSets(text) ? text : QString();
}

void zrBomFileAnalysis::bomOnline()
{
    blinkCheckButton = false;
    if (!fileEdit || fileEdit->GetCurBomSize() == 0)
        return;
    // The dialog runs its own event loop, in which the window can be destroyed, so self is tested
    // before fileEdit is used again.
    QPointer<zrBomFileAnalysis> self(this);
    const QString sets = askPurchaseSets();
    if (!self || sets.isEmpty())
        return;
    ZrNetConnect* net = ZrNetConnect::GetInstance();
    const QString seconds = QString::number(QDateTime::currentSecsSinceEpoch());
    // Each order gets its own folder, named by the current second. Every way out after this point
    // removes it.
    const QString folder = net->GetAppDataPath() + QStringLiteral("/service/") + seconds;
    QDir().mkpath(folder);
    // baseName() stops at the first dot, so board.v2.xlsx becomes board. A BOM without a path
    // takes the seconds as its name.
    const QString base = bomFilePath.isEmpty() ? seconds : QFileInfo(bomFilePath).baseName();
    const QString file = folder + QLatin1Char('/') + base + QStringLiteral(".xlsx");
    if (!fileEdit->ExportOriginalExcelBom(file.toStdWString(), false)) {
        ZrNetConnect::RemoveDirectory(folder);
        showBomMessage(1);
        return;
    }
    // Taken from the exported file while it still exists; the order page receives the sum together
    // with the uploaded file's URL.
    const QString md5 = ZrNetConnect::GetFileMd5(file);
    QString fileUrl;
    QString spare;
    // A result of 0 with an empty URL also counts as a failure, since the order page could not
    // name the file.
    if (net->UploadFileServer(file, fileUrl, spare, QStringLiteral("xls")) != 0 || fileUrl.isEmpty()) {
        ZrNetConnect::RemoveDirectory(folder);
        showBomMessage(2);
        return;
    }
    const QString page = webshop::OrderPageUrl(zrWebSiteMangement::GetInstance()->GetUrl(kOrderPageLink), sets,
                                               md5, fileUrl);
    openHtmlDlg(page, 0);
    ZrNetConnect::RemoveDirectory(folder);
    close();
}
