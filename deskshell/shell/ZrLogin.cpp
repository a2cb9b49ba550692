/*
 * Shows the login form, fills it from the stored credentials and runs logins with what the fields
 * hold. A click on btn_ok checks the fields, runs LoginWithFields under a busy dialog with a
 * cancel button, then either saves the credentials, closes and emits LoginOK, or explains the
 * result code in a message box. The constructor may first try an automatic login, which on success
 * only clears m_needShow and emits nothing. A lock refusal starts a countdown that rewrites the
 * message box once a second.
 */
#include "deskshell/shell/ZrLogin.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "deskshell/net/NetFacadeSettings.h"
#include "deskshell/net/ServiceClientSettings.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/shell/QLineEditPassword.h"
#include "deskshell/shell/ZrBasicSettings.h"
#include "deskshell/shell/ZrDpi.h"
#include "deskshell/shell/ZrLoadingDialog.h"
#include "deskshell/shell/ZrLoginRun.h"
#include "deskshell/shell/ZrMessageBox.h"

namespace {

constexpr int kLockCode = 1003;
constexpr int kMaliciousCode = 1002;
constexpr int kWrongPasswordCode = 1004;
// Differs from 1, the one login state that processUserState accepts.
constexpr int kLoginUnderWay = 2;
// Like the codes above, compared in ShowRefusal with the result of zrloginrun::Run; 0 means
// success.
constexpr int kNotReached = -1;

// Whether this run has said already that the connection is not encrypted.
bool g_unencryptedTold = false;

QString DispatchAddress()
{
    const DispatchSettings dispatch = ServiceClientSettings::Instance().Dispatch();
    return QStringLiteral("%1:%2").arg(QString::fromStdString(dispatch.host)).arg(dispatch.port);
}

const char* const kEditStyle =
    "QLineEdit{border:1px solid rgb(204,204,204);border-radius:18px;padding:0 14px;min-height:36px;}"
    "QLineEdit:hover{border:1px solid rgb(0,58,116);}";
const char* const kIntroStyle = "font:14px \"Arial\";color:rgb(102,102,102);";

QLabel* IntroLine(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // The text is read as markup, so a newline inside it counts as a mere space.
    label->setTextFormat(Qt::RichText);
    label->setStyleSheet(QString::fromLatin1(kIntroStyle));
    return label;
}

}  // namespace

ZrLogin::ZrLogin(QWidget* parent, const bool& fieldsOnly) : ZrDialog(parent)
{
    BuildForm();
    installEventFilter(this);
    connect(m_form.toolButton_2, &QToolButton::clicked, this, &ZrLogin::close);
    connect(m_form.pushButton_login, &QPushButton::clicked, this, [this] { OpenForgetMMUrl(QString()); });
    connect(m_form.btn_free, &QPushButton::clicked, this, &ZrLogin::OpenSignUpUrl);
    connect(m_form.btn_ok, &QPushButton::clicked, this, &ZrLogin::on_btn_ok_clicked);
    // Closing the dialog also deletes it, so a caller must not keep a plain pointer to it past
    // close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint);

    // The Save call in on_btn_ok_clicked takes the same path and MAC address; change both
    // together, or stored credentials will no longer be found.
    m_loaded = zrcredentials::Load(CredentialsPath(), ZrNetConnect::GetInstance()->GetMacAddress(), m_credentials);
    m_form.stackedWidget->setCurrentIndex(0);
    // Must precede TryAutoLogin, which logs in with the contents of the fields and not with
    // m_credentials directly.
    FillFields();
    ShowUnencryptedNotice();
    m_needShow = true;
    if (fieldsOnly)
        m_needShow = false;
    else
        TryAutoLogin();

    // The timer and the message box are created only after TryAutoLogin has run, so the automatic
    // attempt must not call ShowMessage or ShowRefusal.
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &ZrLogin::UpdateRemainTime);
    m_box = new ZrMessageBox(this);
    m_box->addButton(QMessageBox::Ok);
    // Dismissing the box ends the lock countdown; UpdateRemainTime relies on this too and does not
    // stop the timer itself.
    connect(m_box, &ZrMessageBox::BeClosed, m_timer, &QTimer::stop);

    if (GetIsFreeRegister()) {
        // At a DPI factor of 1.5 this gives 54; fractions are cut off.
        const int height = static_cast<int>(36 * ZrDpiFactor());
        for (QPushButton* button : {m_form.btn_ok, m_form.btn_free}) {
            button->setMinimumHeight(height);
            button->setMaximumHeight(height);
        }
    }
    if (!ZrNetConnect::GetInstance()->IsStandardChannel()) m_form.pushButton_login->hide();
}

ZrLogin::~ZrLogin() = default;

QString ZrLogin::CredentialsPath()
{
    return ZrNetConnect::GetInstance()->GetAppDataPath() + QStringLiteral("/mm");
}

void ZrLogin::BuildForm()
{
    setObjectName(QStringLiteral("ZrLogin"));
    resize(830, 480);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_form.stackedWidget = new QStackedWidget(this);
    m_form.stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    outer->addWidget(m_form.stackedWidget);
    // Created without a parent: addWidget below makes the stacked widget the owner of both pages.
    // Their order matters, as the constructor selects index 0, the page with the fields.
    m_form.oldLogin = new QWidget;
    m_form.oldLogin->setObjectName(QStringLiteral("oldLogin"));
    m_form.newLogin = new QWidget;
    m_form.newLogin->setObjectName(QStringLiteral("newLogin"));
    m_form.verticalLayoutHtml = new QVBoxLayout(m_form.newLogin);
    m_form.verticalLayoutHtml->setObjectName(QStringLiteral("verticalLayoutHtml"));
    m_form.stackedWidget->addWidget(m_form.oldLogin);
    m_form.stackedWidget->addWidget(m_form.newLogin);

    QWidget* page = m_form.oldLogin;
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    m_form.label = new QLabel(page);
    m_form.label->setObjectName(QStringLiteral("label"));
    m_form.label->setMaximumSize(360, 480);
    m_form.label->setMinimumWidth(300);
    m_form.label->setAlignment(Qt::AlignCenter);
    QPixmap picture(QStringLiteral(":/icon/img/loginimg/icon.png"));
    // If the second picture is missing as well, the label simply stays empty.
    if (picture.isNull()) picture = QPixmap(QStringLiteral(":/icon/img/tool_img/corvane_icon.png"));
    if (!picture.isNull()) m_form.label->setPixmap(picture.scaled(200, 200, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    row->addWidget(m_form.label, 0);

    auto* right = new QVBoxLayout;
    right->setContentsMargins(40, 10, 40, 30);
    right->setSpacing(10);
    row->addLayout(right, 1);
    m_form.toolButton_2 = new QToolButton(page);
    m_form.toolButton_2->setObjectName(QStringLiteral("toolButton_2"));
    m_form.toolButton_2->setFixedSize(17, 17);
    m_form.toolButton_2->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_form.toolButton_2->setText(QStringLiteral("\u00d7"));
    right->addWidget(m_form.toolButton_2, 0, Qt::AlignRight);

    m_form.label_6 = IntroLine(page, "label_6", tr("If you already have an account with Ostrel, you can"));
    m_form.label_7 = IntroLine(page, "label_7", tr("log in with your Ostrel account after downloading"));
    m_form.label_8 = IntroLine(page, "label_8", tr("the software. After registering in DFM, this account can"));
    m_form.label_9 = IntroLine(page, "label_9", tr("also be logged in on Ostrel website.\n"));
    for (QLabel* line : {m_form.label_6, m_form.label_7, m_form.label_8, m_form.label_9}) right->addWidget(line);
    right->addSpacing(16);

    m_form.lineEdit = new QLineEdit(page);
    m_form.lineEdit->setObjectName(QStringLiteral("lineEdit"));
    m_form.lineEdit->setPlaceholderText(tr("Email address"));
    m_form.lineEdit_2 = new QLineEditPassword(page);
    m_form.lineEdit_2->setObjectName(QStringLiteral("lineEdit_2"));
    m_form.lineEdit_2->setPlaceholderText(tr("password"));
    right->addWidget(m_form.lineEdit);
    right->addWidget(m_form.lineEdit_2);
    m_notice = new QLabel(page);
    m_notice->setObjectName(QStringLiteral("label_notice"));
    m_notice->setWordWrap(true);
    m_notice->setStyleSheet(QStringLiteral("color:rgb(160,80,0);"));
    m_notice->hide();
    right->addWidget(m_notice);

    auto* choices = new QHBoxLayout;
    m_form.checkBox = new QCheckBox(tr("Remember"), page);
    m_form.checkBox->setObjectName(QStringLiteral("checkBox"));
    m_form.checkBox_2 = new QCheckBox(tr("Auto login"), page);
    m_form.checkBox_2->setObjectName(QStringLiteral("checkBox_2"));
    m_form.pushButton_login = new QPushButton(tr("Forget password?"), page);
    m_form.pushButton_login->setObjectName(QStringLiteral("pushButton_login"));
    choices->addWidget(m_form.checkBox);
    choices->addWidget(m_form.checkBox_2);
    choices->addStretch(1);
    choices->addWidget(m_form.pushButton_login);
    right->addLayout(choices);

    m_form.btn_ok = new QPushButton(tr("Login"), page);
    m_form.btn_ok->setObjectName(QStringLiteral("btn_ok"));
    m_form.btn_free = new QPushButton(tr("Sign up"), page);
    m_form.btn_free->setObjectName(QStringLiteral("btn_free"));
    right->addWidget(m_form.btn_ok);
    right->addWidget(m_form.btn_free);
    right->addStretch(1);
    // Has to stay last, since StyleForm uses widgets created above.
    StyleForm();
}

void ZrLogin::StyleForm()
{
    m_form.lineEdit->setStyleSheet(QString::fromLatin1(kEditStyle));
    m_form.lineEdit_2->setStyleSheet(QString::fromLatin1(kEditStyle));
    m_form.pushButton_login->setFlat(true);
    m_form.pushButton_login->setStyleSheet(QStringLiteral("QPushButton{border:none;color:rgb(102,102,102);}"));
    m_form.btn_ok->setStyleSheet(
        QStringLiteral("QPushButton{color:white;background:#003a74;border-radius:18px;min-height:36px;}"));
    m_form.btn_free->setStyleSheet(QStringLiteral(
        "QPushButton{color:#003a74;background:white;border:1px solid #003a74;border-radius:18px;min-height:36px;}"));
    m_form.toolButton_2->setStyleSheet(QStringLiteral("QToolButton{border:none;color:rgb(102,102,102);}"));
}

void ZrLogin::FillFields()
{
    // Without loaded credentials the fields and boxes keep their initial empty state.
    if (!m_loaded) return;
    m_form.lineEdit->setText(m_credentials.account);
    m_form.lineEdit_2->setText(m_credentials.password);
    // Whether to remember is not stored on its own: an unticked box saves an empty password, and
    // that is read back here as unticked.
    m_form.checkBox->setChecked(!m_credentials.password.isEmpty());
    m_form.checkBox_2->setChecked(m_credentials.autoLogin);
}

void ZrLogin::TryAutoLogin()
{
    // Without a stored password the attempt can only fail, and each failure
    // counts towards the service's lock: the dialog is shown instead.
    if (!m_loaded || !m_credentials.autoLogin || m_credentials.password.isEmpty() || zrloginrun::Ending()) return;
    int attempts = 0;
    int lockSeconds = 0;
    // The counts are dropped and a failure shows no message; m_needShow just stays true.
    if (LoginWithFields(attempts, lockSeconds) == 0) m_needShow = false;
}

int ZrLogin::LoginWithFields(int& remainingAttempts, int& remainingLockSeconds)
{
    ZrNetConnect* net = ZrNetConnect::GetInstance();
    // Set before the run starts, so a status arriving meanwhile does not find the state of an
    // earlier login.
    net->SetLoginState(kLoginUnderWay);
    zrloginrun::Request request;
    request.user = m_form.lineEdit->text();
    request.password = m_form.lineEdit_2->text();
    request.receiveTimeoutMs = net_facade_settings::LoginTimeoutMs();
    // Lives on the stack for the length of the run. m_busy points to it only during that time and
    // must be cleared before this method returns.
    ZrLoadingDialog busy(this);
    busy.SetState(0);
    // Owned by the busy dialog's inner widget, so it goes away together with the dialog.
    auto* cancel = new QPushButton(tr("Cancel"), busy.widget);
    cancel->setObjectName(QStringLiteral("btn_cancel_login"));
    connect(cancel, &QPushButton::clicked, &busy, &QDialog::reject);
    // The layout built by ZrLoadingDialog is a vertical box ending in a stretch, so the button
    // lands below that stretch, at the bottom edge.
    if (auto* column = qobject_cast<QBoxLayout*>(busy.widget->layout())) column->addWidget(cancel, 0, Qt::AlignHCenter);
    m_busy = &busy;
    ZrLoginAttempts attempts;
    // kCancelled is handed in as a result code of its own, which ShowRefusal tells apart from the
    // service's codes.
    const int result = zrloginrun::Run(request, busy, attempts, kCancelled);
    m_busy = nullptr;
    // Copied whatever the result; ShowRefusal uses the attempts only for a refused password and
    // the seconds only for a lock.
    remainingAttempts = attempts.remainingAttempts;
    remainingLockSeconds = attempts.remainingLockTime;
    return result;
}

QString ZrLogin::MissingFieldText() const
{
    // An account of blanks alone counts as missing, whereas the password is tested untrimmed, so
    // blanks pass. Only the first missing field is named.
    if (m_form.lineEdit->text().trimmed().isEmpty()) return tr("Please enter your e-mail address or member ID.");
    if (m_form.lineEdit_2->text().isEmpty()) return tr("Please enter your password.");
    return QString();
}

void ZrLogin::ShowUnencryptedNotice()
{
    const QString host = QString::fromStdString(ServiceClientSettings::Instance().Dispatch().host);
    // An empty or loopback host returns before the flag is set, so a dialog opened later in the
    // same run can still give the notice once a remote host is configured.
    if (g_unencryptedTold || host.isEmpty() || net_facade_settings::IsLoopbackHost(host)) return;
    g_unencryptedTold = true;
    m_notice->setText(tr("The connection to the service at %1 is not encrypted: others on the network "
                         "can read what is sent.").arg(DispatchAddress()));
    m_notice->show();
}

void ZrLogin::on_btn_ok_clicked()
{
    const QString missing = MissingFieldText();
    // No new login starts while a cancelled one is still winding down. If a field is missing as
    // well, the message names the field.
    if (!missing.isEmpty() || zrloginrun::Ending()) {
        ShowMessage(missing.isEmpty() ? tr("The cancelled login is still ending; try again in a moment.") : missing);
        Q_EMIT refreshLoginText();
        return;
    }
    int attempts = 0;
    int lockSeconds = 0;
    const int result = LoginWithFields(attempts, lockSeconds);
    if (result == 0) {
        m_credentials.account = m_form.lineEdit->text();
        // With the remember box unticked an empty password replaces the stored one. If automatic
        // login is ticked all the same, TryAutoLogin finds no password at the next start and the
        // dialog is shown.
        m_credentials.password = m_form.checkBox->isChecked() ? m_form.lineEdit_2->text() : QString();
        m_credentials.autoLogin = m_form.checkBox_2->isChecked();
        m_loaded = true;
        // Reached only after a successful login, so refused input never overwrites the stored
        // credentials.
        zrcredentials::Save(CredentialsPath(), ZrNetConnect::GetInstance()->GetMacAddress(), m_credentials);
        // The deletion caused by closing is deferred to the event loop, so the object is still
        // valid for the signals emitted after this.
        close();
        Q_EMIT LoginOK();
    } else {
        ShowRefusal(result, attempts, lockSeconds);
    }
    // Emitted for success and refusal alike. On success closeEvent has normally emitted it
    // already, so receivers must cope with getting it twice.
    Q_EMIT refreshLoginText();
}

QString ZrLogin::LockText() const
{
    return tr("Too many errors, remaining lock time %1 s!").arg(m_remainTime);
}

void ZrLogin::ShowMessage(const QString& message)
{
    m_box->setText(message);
    // Returns at once and does not wait for an answer, which lets UpdateRemainTime change the text
    // while the box is open.
    m_box->show();
}

void ZrLogin::ShowRefusal(int code, int remainingAttempts, int remainingLockSeconds)
{
    // Stays in place for a code that none of the branches below handles.
    QString message = tr("Login failed !");
    if (code == kCancelled) {
        message = tr("The login was cancelled.");
    } else if (code == kNotReached) {
        message = tr("The service at %1 could not be reached.").arg(DispatchAddress());
    } else if (code == kMaliciousCode) {
        message = tr("Lots of malicious requests !");
    } else if (code == kLockCode) {
        // Must be set before LockText, which reads it. From 30 the box starts with 30 s, shows 29
        // after the first tick and closes at the thirtieth.
        m_remainTime = remainingLockSeconds;
        message = LockText();
        m_timer->start(1000);
    } else if (code == kWrongPasswordCode) {
        // The retry count is mentioned only when it is above zero; otherwise the plain refusal is
        // shown.
        message = remainingAttempts > 0
                      ? tr("The e-mail address and password were refused,\n retry remaining %1 !").arg(remainingAttempts)
                      : tr("The e-mail address and password were refused.");
    }
    ShowMessage(message);
}

void ZrLogin::UpdateRemainTime()
{
    --m_remainTime;
    m_box->setText(LockText());
    // The comparison includes values below zero, so a lock time reported as 0 closes the box on
    // the first tick, at -1.
    if (m_remainTime <= 0) m_box->close();
}

bool ZrLogin::GetIsFreeRegister()
{
    QJsonObject basic;
    // Settings that cannot be read count as free registration.
    if (!ZrBasicSettings(ZrNetConnect::GetInstance()->GetAppDataPath()).Read(basic)) return true;
    const QJsonValue value = basic.value(QStringLiteral("FreeRegister"));
    // A missing key counts as true as well. A present value must be the number 1: 0 gives false,
    // and so does the string "1", because toInt does not convert strings.
    return value.isUndefined() || value.toInt(0) == 1;
}

void ZrLogin::SetFreeRegister(bool isRegister)
{
    ZrBasicSettings(ZrNetConnect::GetInstance()->GetAppDataPath()).SetFreeRegister(isRegister);
}

void ZrLogin::OpenSitePage(const QString& path)
{
    const QString site = ZrBasicSettings(ZrNetConnect::GetInstance()->GetAppDataPath()).GetWebSites().pcbOrder;
    // Without a configured site the click has no effect.
    if (site.isEmpty()) return;
    // The two parts are joined as they stand; the path brings the leading slash.
    QDesktopServices::openUrl(QUrl(site + path));
}

void ZrLogin::OpenForgetMMUrl(QString url)
{
    // The argument has no influence on the page opened; the constructor passes an empty string.
    Q_UNUSED(url);
    OpenSitePage(QStringLiteral("/forgot-password"));
}

void ZrLogin::OpenSignUpUrl()
{
    // Without a web site of the service, the service's own sign-up page.
    const QString site = ZrBasicSettings(ZrNetConnect::GetInstance()->GetAppDataPath()).GetWebSites().pcbOrder;
    // Tested here because OpenSitePage would return silently, leaving the sign-up button without
    // effect.
    if (site.isEmpty()) {
        QDesktopServices::openUrl(QUrl(net_facade_settings::ApiHost() + QStringLiteral("/signup")));
        return;
    }
    OpenSitePage(QStringLiteral("/corvane-signup.html"));
}

void ZrLogin::processUserState(QString status)
{
    // Only a login the facade holds counts: a stray status never opens the
    // program to a user who is not logged in.
    if (status != QLatin1String("1") || ZrNetConnect::GetInstance()->GetLoginState() != 1) return;
    // Closes and signals in the same order as on_btn_ok_clicked, but leaves the stored credentials
    // untouched.
    close();
    Q_EMIT LoginOK();
    Q_EMIT refreshLoginText();
}

void ZrLogin::closeEvent(QCloseEvent* event)
{
    // Covers closing without a login too, such as through toolButton_2.
    Q_EMIT refreshLoginText();
    event->accept();
}
