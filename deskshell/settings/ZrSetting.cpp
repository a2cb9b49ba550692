/*
 * Builds the general settings dialog and moves its values between the widgets, ZrNetConnect,
 * ZrBasicSettings and the platform's autostart entry. The constructor fills in only the close
 * state; LoadSettings fills the rest and sets m_loaded, without which closeEvent stores nothing.
 * The close box, the language and the autostart box act at once from their slots, while the
 * folders and the days wait for the close.
 */
#include "deskshell/settings/ZrSetting.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <string>

#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/shell/ZrBasicSettings.h"
#include "deskshell/shell/ZrMessageBox.h"
#include "platform/AutoStart.h"

namespace {

constexpr int kMinCleanDays = 2;
constexpr int kMaxCleanDays = 365;

QLabel* AddLabel(QHBoxLayout* row, QWidget* parent, const char* objectName, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(objectName));
    row->addWidget(label);
    return label;
}

QPushButton* AddSettingButton(QHBoxLayout* row, QWidget* parent, const char* objectName, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(objectName));
    row->addWidget(button);
    return button;
}

QLineEdit* AddField(QHBoxLayout* row, QWidget* parent, const char* objectName) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(objectName));
    row->addWidget(field);
    return field;
}

// Whole days from `bottom` to `top`. Below the least a number may stand while
// it is typed; above the most (with as many digits as the most) it cannot be
// typed, which QIntValidator alone lets through.
class DaysValidator : public QIntValidator {
public:
    DaysValidator(int bottom, int top, QObject* parent) : QIntValidator(bottom, top, parent) {}
    // With 2 to 365, the base class calls 400 Intermediate because it has no more digits than 365;
    // here it becomes Invalid and the keystroke is refused. 1 stays Intermediate, as 12 may
    // follow. Empty text does not convert, so it keeps the base result and the field can be
    // cleared.
    State validate(QString& input, int& pos) const override {
        const State state = QIntValidator::validate(input, pos);
        bool ok = false;
        const int days = input.toInt(&ok);
        return state == Intermediate && ok && days > top() ? Invalid : state;
    }
};

void AddStretch(QHBoxLayout* row) {
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

// Gives the path in the bytes the file system uses, as AutoStart takes a std::string and not a
// QString.
std::string LocalPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

}  // namespace

ZrSetting::ZrSetting(QWidget* parent) : ZrDialog(parent) {
    programPath = QCoreApplication::applicationFilePath();
    // The lambda holds `this` to parent the chooser to the dialog; it is a member of the same
    // object and so does not outlive it.
    chooseFolder = [this](const QString& title, const QString& start) {
        return QFileDialog::getExistingDirectory(this, title, start,
                                                 QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    };
    BuildForm();
    m_cacheTime->setValidator(new DaysValidator(kMinCleanDays, kMaxCleanDays, m_cacheTime));
    // Filled before the signal is connected below: the first item changes the current text, which
    // would otherwise store a language just by opening the dialog.
    m_language->addItem(tr("en"));
    m_language->setCurrentIndex(0);
    // Ties the on_..._clicked slots to btn_change, btn_stack_change and checkBox_boot by object
    // name, so it must come after BuildForm. OnLanguageComboBox and onStateChanged do not follow
    // that naming pattern and are connected by hand.
    QMetaObject::connectSlotsByName(this);
    // The combo box is not editable: its text changes with its current item.
    connect(m_language, &QComboBox::currentTextChanged, this, &ZrSetting::OnLanguageComboBox);
    connect(m_close, &QCheckBox::stateChanged, this, &ZrSetting::onStateChanged);
    // A stored close state that differs from the default is written back
    // unchanged through onStateChanged.
    QJsonObject basic;
    // Without the key the box keeps the checked state from BuildForm; a value that is not a
    // boolean reads as false.
    if (Settings().Read(basic) && basic.contains(QStringLiteral("CLOSESTATE")))
        m_close->setChecked(basic.value(QStringLiteral("CLOSESTATE")).toBool(false));
}

ZrSetting::~ZrSetting() = default;

void ZrSetting::BuildForm() {
    setObjectName(QStringLiteral("ZrSetting"));
    resize(637, 179);
    setWindowTitle(tr("ZrSetting"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(6);
    column->setContentsMargins(15, 11, 15, 12);

    auto* cacheRow = new QHBoxLayout();
    QLabel* cacheLabel = AddLabel(cacheRow, this, "label", tr("Output path:"));
    m_cachePath = AddField(cacheRow, this, "lineEdit_cachepath");
    QPushButton* cacheButton = AddSettingButton(cacheRow, this, "btn_change", tr("Change"));
    auto* stackRow = new QHBoxLayout();
    QLabel* stackLabel = AddLabel(stackRow, this, "label_5", tr("Stack Template Path:"));
    m_stackPath = AddField(stackRow, this, "lineEditStackTemplatePath");
    QPushButton* stackButton = AddSettingButton(stackRow, this, "btn_stack_change", tr("Change"));
    // The paths change only through the chooser buttons, so no half-typed folder can be stored on
    // close.
    for (QLineEdit* path : {m_cachePath, m_stackPath}) path->setReadOnly(true);
    // The two path labels line up.
    const int labelWidth = qMax(cacheLabel->sizeHint().width(), stackLabel->sizeHint().width());
    for (QLabel* l : {cacheLabel, stackLabel}) l->setMinimumWidth(labelWidth);

    auto* timeRow = new QHBoxLayout();
    AddLabel(timeRow, this, "label_2", tr("Cache automatic cleantime:"));
    m_cacheTime = AddField(timeRow, this, "lineEdit_cachetime");
    m_cacheTime->setFixedWidth(30);
    AddLabel(timeRow, this, "label_3", tr("day"));
    AddStretch(timeRow);

    m_close = new QCheckBox(tr("Continue app after closing app"), this);
    m_close->setObjectName(QStringLiteral("close_checkbox"));
    m_close->setChecked(true);

    auto* languageRow = new QHBoxLayout();
    AddLabel(languageRow, this, "label_4", tr("Language:"));
    m_language = new QComboBox(this);
    m_language->setObjectName(QStringLiteral("comboBox_language"));
    languageRow->addWidget(m_language);
    AddStretch(languageRow);

    m_boot = new QCheckBox(tr("boot"), this);
    m_boot->setObjectName(QStringLiteral("checkBox_boot"));

    column->addLayout(cacheRow);
    column->addLayout(stackRow);
    column->addLayout(timeRow);
    column->addWidget(m_close);
    column->addLayout(languageRow);
    column->addWidget(m_boot);
    // Each call places its second widget right after its first, so the calls form a chain and have
    // to stay in this order.
    setTabOrder(m_cachePath, cacheButton);
    setTabOrder(cacheButton, m_stackPath);
    setTabOrder(m_stackPath, stackButton);
    setTabOrder(stackButton, m_cacheTime);
    setTabOrder(m_cacheTime, m_close);
    setTabOrder(m_close, m_language);
    setTabOrder(m_language, m_boot);
}

// Made anew for each use from the current application data path; the dialog keeps no settings
// object of its own.
ZrBasicSettings ZrSetting::Settings() const {
    return ZrBasicSettings(ZrNetConnect::GetInstance()->GetAppDataPath());
}

void ZrSetting::LoadSettings() {
    ZrNetConnect* net = ZrNetConnect::GetInstance();
    m_cachePath->setText(net->GetCachePath());
    m_cacheTime->setText(QString::number(net->GetCacheTime()));
    // setChecked does not emit clicked, so showing the current state does not run
    // on_checkBox_boot_clicked and leaves the autostart entry alone.
    m_boot->setChecked(platform::AutoStart().IsEnabledFor(LocalPath(programPath)));
    m_stackPath->setText(net->GetStackCachePath());
    m_cachePath->setFocus();
    // From here on the fields hold real values. A dialog closed before this point has empty ones,
    // and closeEvent must not store those.
    m_loaded = true;
}

// Reads the box itself and not the file; onStateChanged stores each change as it happens.
bool ZrSetting::GetCloseState() const {
    return m_close->isChecked();
}

void ZrSetting::closeEvent(QCloseEvent* event) {
    if (m_loaded) {
        ZrNetConnect* net = ZrNetConnect::GetInstance();
        net->SetCachePath(m_cachePath->text());
        // The validator lets a number below the least stand while it is
        // typed: it is stored as typed (empty as 0) and reads back as 2.
        net->SetCacheTime(m_cacheTime->text().toInt());
        net->SetStackCachePath(m_stackPath->text());
        // A second close writes nothing until LoadSettings has filled the fields again.
        m_loaded = false;
    }
    ZrDialog::closeEvent(event);
}

// A cancelled choice, or an empty chooseFolder, leaves the field as it was. The new folder is only
// shown here; closeEvent stores it.
void ZrSetting::ChooseInto(QLineEdit* field, const QString& title) {
    const QString folder = chooseFolder ? chooseFolder(title, field->text()) : QString();
    if (!folder.isEmpty()) field->setText(folder);
}

void ZrSetting::on_btn_change_clicked() {
    ChooseInto(m_cachePath, tr("Cache Path"));
}

void ZrSetting::on_btn_stack_change_clicked() {
    ChooseInto(m_stackPath, tr("Stack Template Cache Path"));
}

// Compares the box with the real entry and acts only on a difference: checked and not enabled
// calls Enable, unchecked and enabled calls Disable. When the two agree, `done` stays true and
// nothing is touched.
void ZrSetting::on_checkBox_boot_clicked() {
    platform::AutoStart entry;
    const std::string program = LocalPath(programPath);
    const bool enabled = entry.IsEnabledFor(program);
    const bool wanted = m_boot->isChecked();
    std::string error;
    bool done = true;
    if (wanted && !enabled) done = entry.Enable(program, &error);
    // Only an entry that starts this program is removed.
    if (!wanted && enabled) done = entry.Disable(&error);
    if (done) return;
    // Puts the box back to the state found before the attempt; as this emits no clicked, the slot
    // is not entered again.
    m_boot->setChecked(enabled);
    ShowMessage(tr("Starting with the session could not be changed in %1:\n%2")
                    .arg(QString::fromStdString(entry.EntryFile()), QString::fromStdString(error)));
}

void ZrSetting::OnLanguageComboBox(const QString& text) {
    QString language;
    // The items are added as translated text, so the comparison goes through tr() as well, while
    // the stored code stays the same in every language.
    if (text == tr("en")) language = QStringLiteral("en");
    else if (text == tr("zh")) language = QStringLiteral("zh");
    Settings().SetLanguage(language);
}

// The state number is ignored: the box has two states, and isChecked gives the boolean to store.
void ZrSetting::onStateChanged(int) {
    Settings().SetCloseState(m_close->isChecked());
}

void ZrSetting::ShowMessage(const QString& text) {
    ZrMessageBox box(this);
    box.setText(text);
    box.addButton(QMessageBox::Ok);
    box.exec();
}
