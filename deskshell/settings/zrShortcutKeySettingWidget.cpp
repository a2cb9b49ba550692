/*
 * Turns raw key events into the text of one shortcut. event() sends each key press straight to
 * keyPressEvent, which records the key in m_held and writes the combination into the disabled
 * field; releases take keys out of m_held but leave the text alone. The field is therefore the
 * result, and m_held only the working state that decides whether one key or a pair is shown. The
 * caller sets the label and the starting text with SetKeyInfo, shows the dialog and receives the
 * text through keyPressOk.
 */
#include "deskshell/settings/zrShortcutKeySettingWidget.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// The name of a key: the native text of a one-key sequence of its code.
QString KeyName(int key) {
    return QKeySequence(key).toString(QKeySequence::NativeText);
}

// The name of a modifier key pressed on its own ("" for other keys): a
// sequence of a modifier code alone has no readable text.
QString ModifierKeyName(int key) {
    switch (key) {
        case Qt::Key_Shift:
            return QStringLiteral("Shift");
        case Qt::Key_Control:
            return QStringLiteral("Ctrl");
        case Qt::Key_Meta:
            return QStringLiteral("Meta");
        case Qt::Key_Alt:
            return QStringLiteral("Alt");
        default:
            return QString();
    }
}

// Translates the event's modifier flags into the bits that QKeySequence expects beside a key code:
// Ctrl with A becomes Qt::CTRL | Qt::Key_A, 0x04000041. Other flags, such as the keypad one, are
// dropped.
int ModifierBits(Qt::KeyboardModifiers modifiers) {
    int bits = 0;
    if (modifiers & Qt::ShiftModifier) bits |= Qt::SHIFT;
    if (modifiers & Qt::ControlModifier) bits |= Qt::CTRL;
    if (modifiers & Qt::AltModifier) bits |= Qt::ALT;
    if (modifiers & Qt::MetaModifier) bits |= Qt::META;
    return bits;
}

}  // namespace

zrShortcutKeySettingWidget::zrShortcutKeySettingWidget(QWidget* parent) : ZrDialog(parent) {
    BuildForm();
    // Connects the on_<object name>_clicked slots, so it must follow BuildForm, and the buttons'
    // object names must match the slot names.
    QMetaObject::connectSlotsByName(this);
}

zrShortcutKeySettingWidget::~zrShortcutKeySettingWidget() = default;

void zrShortcutKeySettingWidget::BuildForm() {
    setObjectName(QStringLiteral("zrShortcutKeySettingWidget"));
    resize(317, 96);
    setWindowTitle(tr("Shortcut setting"));
    // The dialog itself holds the focus, so that every key reaches it.
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    m_label = new QLabel(tr("New Shortcut setting"), this);
    m_label->setObjectName(QStringLiteral("label"));
    layout->addWidget(m_label);
    m_lineEdit = new QLineEdit(this);
    m_lineEdit->setObjectName(QStringLiteral("lineEdit"));
    // A disabled field takes no focus and so cannot swallow the keys meant for the dialog.
    m_lineEdit->setEnabled(false);
    layout->addWidget(m_lineEdit);
    auto* buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->setSpacing(6);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_ok = new QPushButton(tr("OK"), this);
    m_ok->setObjectName(QStringLiteral("pushButton_ok"));
    m_close = new QPushButton(tr("Close"), this);
    m_close->setObjectName(QStringLiteral("pushButton_close"));
    for (QPushButton* button : {m_ok, m_close}) {
        // Return and Space are keys to capture, not button presses.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
}

void zrShortcutKeySettingWidget::SetKeyInfo(const QString& name, const QString& key) {
    m_label->setText(name + tr(" New Shortcut setting"));
    m_lineEdit->setText(key);
    m_held.clear();
}

bool zrShortcutKeySettingWidget::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // Keys pressed here are captured, not taken by a shortcut.
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        // Called directly because QWidget::event would first use Tab and Backtab to move the
        // focus.
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return ZrDialog::event(event);
}

void zrShortcutKeySettingWidget::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const QString modifier = ModifierKeyName(key);
    // A modifier alone is neither held nor shown; it counts only through the modifiers of the next
    // ordinary key.
    if (!modifier.isEmpty()) {
        qDebug().noquote() << "Single click of special key: Ctrl, Shift, Alt or Meta";
        qDebug().noquote() << "New KeySequence:" << modifier;
        return;
    }
    if (key == Qt::Key_unknown) {
        qDebug().noquote() << "Unknown key from a macro probably";
        return;
    }
    qDebug().noquote() << "Pressed Key:" << event->text();
    const QString name = KeyName(key);
    // Auto-repeat sends further presses of a key that is still down; the check keeps it from being
    // counted as a second key.
    if (!m_held.contains(name)) m_held.append(name);
    if (m_held.size() < 2) {
        const QString text = QKeySequence(key | ModifierBits(event->modifiers())).toString(QKeySequence::NativeText);
        qDebug().noquote() << "New KeySequence:" << text;
        m_lineEdit->setText(text);
    } else {
        // With two or more keys down, the first two pressed make the text and modifiers are
        // ignored: A, then G gives "A+G", and a third key C leaves it so.
        m_lineEdit->setText(m_held[0] + QLatin1Char('+') + m_held[1]);
    }
}

void zrShortcutKeySettingWidget::keyReleaseEvent(QKeyEvent* event) {
    // Auto-repeat can report releases while the key is still down; acting on them would forget a
    // held key and break a pair.
    if (event->isAutoRepeat()) return;
    m_held.removeOne(KeyName(event->key()));
}

void zrShortcutKeySettingWidget::showEvent(QShowEvent* event) {
    m_held.clear();
    ZrDialog::showEvent(event);
}

void zrShortcutKeySettingWidget::hideEvent(QHideEvent* event) {
    m_held.clear();
    ZrDialog::hideEvent(event);
}

void zrShortcutKeySettingWidget::focusOutEvent(QFocusEvent* event) {
    m_held.clear();
    ZrDialog::focusOutEvent(event);
}

void zrShortcutKeySettingWidget::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) m_held.clear();
    ZrDialog::changeEvent(event);
}

void zrShortcutKeySettingWidget::on_pushButton_ok_clicked() {
    // Sends whatever the field shows, so OK without a key press reports the text given to
    // SetKeyInfo, which may be empty.
    Q_EMIT keyPressOk(m_lineEdit->text());
    close();
}

void zrShortcutKeySettingWidget::on_pushButton_close_clicked() {
    close();
}
