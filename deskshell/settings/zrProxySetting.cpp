/*
 * Builds the proxy dialog in code, fills it from the parameters held by ZrNetConnect and hands the
 * edited values back on OK. The constructor creates the widgets, loads the values and sets their
 * enabled state before it listens to the check box. On OK the raw texts are checked first, then
 * gathered into a ZrProxyInfo and applied, and a message reports the result while the dialog stays
 * open.
 */
#include "deskshell/settings/zrProxySetting.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/shell/ZrMessageBox.h"

namespace {

constexpr int kHighestPort = 65535;

QLabel* AddGridLabel(QGridLayout* grid, QWidget* parent, const char* objectName, const QString& text, int row,
                     int column) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(label, row, column);
    return label;
}

QLineEdit* AddGridField(QGridLayout* grid, QWidget* parent, const char* objectName, int row, int column) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(objectName));
    field->setMinimumHeight(25);
    field->setAlignment(Qt::AlignCenter);
    grid->addWidget(field, row, column);
    return field;
}

// The row at y 160 lies below the group box, which ends at 10 + 141 = 151. The button at x 396
// ends at 471, level with the group's right edge of 10 + 461.
QPushButton* AddButton(QWidget* parent, const char* objectName, const QString& text, int x) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setGeometry(x, 160, 75, 23);
    return button;
}

// The port text as a number; 0 when it is not a decimal integer.
int PortOf(const QString& text) {
    bool ok = false;
    // Base 10 refuses "0x50" instead of reading it as 80, and " 1080 " gives 1080 after trimming.
    // The range is not checked here: "70000" comes back as 70000.
    const int port = text.trimmed().toInt(&ok, 10);
    return ok ? port : 0;
}

}  // namespace

zrProxySetting::zrProxySetting(QWidget* parent) : ZrDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    BuildForm();
    LoadStored();
    // Called directly because the signal is not connected yet, and loading an unchecked state into
    // an unchecked box would emit nothing anyway.
    proxyStateChanged(m_enable->checkState());
    connect(m_enable, &QCheckBox::stateChanged, this, &zrProxySetting::proxyStateChanged);
}

zrProxySetting::~zrProxySetting() = default;

void zrProxySetting::BuildForm() {
    setObjectName(QStringLiteral("zrProxySetting"));
    resize(484, 192);
    setWindowTitle(tr("zrProxySetting"));
    auto* group = new QGroupBox(tr("Proxy Setting"), this);
    group->setObjectName(QStringLiteral("groupBox"));
    group->setGeometry(10, 10, 461, 141);
    m_enable = new QCheckBox(tr("Socks Proxy"), group);
    m_enable->setObjectName(QStringLiteral("checkBoxSockProxy"));
    // The designed 91 x 16 grows to the text where the font needs more.
    m_enable->setGeometry(20, 30, qMax(91, m_enable->sizeHint().width()), qMax(16, m_enable->sizeHint().height()));

    auto* layoutWidget = new QWidget(group);
    layoutWidget->setObjectName(QStringLiteral("layoutWidget"));
    layoutWidget->setGeometry(20, 50, 431, 81);
    auto* grid = new QGridLayout(layoutWidget);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(10, 0, 10, 0);
    grid->setSpacing(6);
    QLabel* ip = AddGridLabel(grid, layoutWidget, "labelIp", tr("IP:"), 0, 0);
    m_ip = AddGridField(grid, layoutWidget, "lineEditIP", 0, 1);
    QLabel* port = AddGridLabel(grid, layoutWidget, "labelPort", tr("Port:"), 0, 2);
    m_port = AddGridField(grid, layoutWidget, "lineEditPort", 0, 3);
    QLabel* account = AddGridLabel(grid, layoutWidget, "labelAccount", tr("Account:"), 1, 0);
    m_account = AddGridField(grid, layoutWidget, "lineEditAccount", 1, 1);
    QLabel* password = AddGridLabel(grid, layoutWidget, "labelPassword", tr("Password:"), 1, 2);
    m_password = AddGridField(grid, layoutWidget, "lineEditPassword", 1, 3);
    m_password->setEchoMode(QLineEdit::Password);
    // The list includes the hidden account fields, so all eight widgets are enabled and disabled
    // together.
    m_gridWidgets = {ip, m_ip, port, m_port, account, m_account, password, m_password};
    // The account rows carry the stored values but are not shown.
    for (QWidget* w : {static_cast<QWidget*>(account), static_cast<QWidget*>(m_account),
                       static_cast<QWidget*>(password), static_cast<QWidget*>(m_password)})
        w->hide();

    QPushButton* ok = AddButton(this, "pushButtonOK", tr("OK"), 306);
    QPushButton* cancel = AddButton(this, "pushButtonCancel", tr("Cancel"), 396);
    connect(ok, &QPushButton::clicked, this, &zrProxySetting::applyProxy);
    connect(cancel, &QPushButton::clicked, this, &zrProxySetting::closeDlg);
    setTabOrder(m_enable, m_ip);
    setTabOrder(m_ip, m_port);
    // Hidden fields stay in the chain, but Qt skips them when moving focus, so Tab goes from the
    // port to OK.
    setTabOrder(m_port, m_account);
    setTabOrder(m_account, m_password);
    setTabOrder(m_password, ok);
    setTabOrder(ok, cancel);
}

// Needs the widgets from BuildForm. It runs only from the constructor, so showing the dialog again
// does not reload the fields.
void zrProxySetting::LoadStored() {
    ZrProxyInfo stored;
    ZrNetConnect::GetInstance()->GetProxyParameters(stored);
    m_enable->setChecked(stored.enable);
    m_ip->setText(stored.host);
    m_port->setText(QString::number(stored.port));
    m_account->setText(stored.account);
    m_password->setText(stored.password);
}

void zrProxySetting::show() {
    ZrDialog::show();
    // Fixed after the base call, so the size the dialog has once shown is the one that is locked.
    setFixedSize(size());
}

// Anything but unchecked counts as on, the same test that FormValues and applyProxy use.
void zrProxySetting::proxyStateChanged(int state) {
    for (QWidget* w : m_gridWidgets) w->setEnabled(state != Qt::Unchecked);
}

// Reads the fields even when the proxy is off, so the address is kept for later. The host is
// trimmed, but account and password are taken as typed because spaces may belong to them. An
// unreadable port becomes 0, which can pass only while the proxy is off.
ZrProxyInfo zrProxySetting::FormValues() const {
    ZrProxyInfo info;
    info.enable = m_enable->checkState() != Qt::Unchecked;
    info.host = m_ip->text().trimmed();
    info.port = PortOf(m_port->text());
    info.account = m_account->text();
    info.password = m_password->text();
    return info;
}

// An empty result means the form is acceptable. With the proxy off nothing is checked; otherwise
// the host is tested before the port, so one message appears at a time. Any host text that is not
// blank passes.
QString zrProxySetting::Problem(bool enabled, const QString& host, const QString& portText) {
    if (!enabled) return QString();
    if (host.trimmed().isEmpty()) return tr("The proxy address (IP) is empty.");
    const int port = PortOf(portText);
    // Text that is not a number arrives as 0 and fails the lower bound, so "abc" and "0" give the
    // same message, as does 70000 at the upper bound.
    if (port < 1 || port > kHighestPort) return tr("The proxy port must be a number from 1 to 65535.");
    return QString();
}

// A refused form returns before ZrNetConnect is touched, so the settings in use stay as they were.
bool zrProxySetting::applyProxy() {
    const QString problem = Problem(m_enable->checkState() != Qt::Unchecked, m_ip->text(), m_port->text());
    if (!problem.isEmpty()) {
        ShowMessage(problem);
        return false;
    }
    ZrNetConnect* net = ZrNetConnect::GetInstance();
    // A false result is reported as applied but not saved, not as a refusal.
    if (net->SetProxyParameters(FormValues()))
        ShowMessage(tr("Set Proxy Success"));
    else
        ShowMessage(tr("The proxy is applied until the program ends, but it could not be saved in %1.")
                        .arg(net->GetAppDataPath() + QStringLiteral("/basic.json")));
    return false;
}

// Closes without passing the edits to ZrNetConnect.
void zrProxySetting::closeDlg() {
    close();
}

void zrProxySetting::ShowMessage(const QString& text) {
    ZrMessageBox box(this);
    box.setText(text);
    box.addButton(QMessageBox::Ok);
    // Blocks until the user answers, so the box can live on the stack.
    box.exec();
}
