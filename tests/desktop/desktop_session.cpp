/*
 * Drives the desktop program as a user would, with real mouse and key events, for one test flow at
 * a time. Begin writes the settings, opens the main window and waits for the service and the login
 * dialog; End stops the service and deletes the window, so the other calls belong between the two.
 * Actions go through menus, toolbars and dialogs, and most of them wait for a visible effect
 * before they go on. Step numbers and saves a picture of the window, and At puts the latest step
 * into failure messages. Window, tab and view are looked up afresh through Audit and View, so
 * calls follow the current tab.
 */
#include "tests/desktop/desktop_session.h"

#include <QAbstractEventDispatcher>
#include <QCheckBox>
#include <QElapsedTimer>
#include "deskshell/impedance/StackUpRules.h"
#include <QDragEnterEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>


#include <QTreeWidget>

#include "boardkit/model/ZrBitmapApplication.h"
#include "boardkit/model/ZrContext.h"
#include "deskshell/auditwindow/CTabWidget.h"
#include "deskshell/settings/zrShortcutKeySettingWidget.h"
#include "deskshell/settings/zrShortcutWidget.h"

namespace desktop {
namespace {

// The picture as a PNG file at zlib's fastest level, every row filtered
// against the row above: a window's rows mostly repeat the one above, and
// the library's default of trying all five filters per row spent most of
// the writing time (Qt's writer leaves no choice of filter).
bool SavePng(const QImage& picture, const QString& path) {
    // RGB32 holds each pixel in four bytes, blue first on a little-endian machine, which is the
    // layout the BGRX writer reads. The converted copy must outlive the write, since the rows are
    // handed over as pointers into it.
    const QImage rows = picture.convertToFormat(QImage::Format_RGB32);
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file) return false;
    const bool written =
        WriteBgrxPng(file, rows.width(), rows.height(), [&rows](int y) { return rows.constScanLine(y); }, 1);
    // The file is closed first in the expression, so it is closed even when writing failed. A
    // failing close counts as a failure too, because buffered bytes may reach the disk only then.
    return std::fclose(file) == 0 && written;
}

// The pointer moves to the spot before the press, so a widget that tracks what is under the mouse,
// such as a menu, knows the item before it is clicked.
void ClickAt(QWidget* widget, const QPoint& at) {
    QTest::mouseMove(widget, at);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
}

}  // namespace

// Bare file names without the folder, as the open dialog gets its folder separately.
QStringList Session::SampleNames() {
    return QDir(Sample()).entryList(QStringList{QStringLiteral("arduino-uno.*")}, QDir::Files);
}

void Session::WriteSettings() {
    ASSERT_TRUE(work.isValid());
    // The job loader's settings name the flow's service as its job server.
    desktopfix::ConfigurePortZero(work.path() + "/app", work.path() + "/program");
}

void Session::Begin(const QString& flow) {
    m_flow = flow;
    // The pictures of an earlier run of this flow go first.
    QDir shots(QString::fromUtf8(PELLORA_DESKTOP_SHOTS));
    for (const QString& old : shots.entryList({flow + QStringLiteral("_*.png")}, QDir::Files)) shots.remove(old);
    desktopfix::LinkServiceBesideTest();
    // The impedance calculator reads its templates and materials from the
    // program folder, where the program runs; this test runs elsewhere.
    stackup::SetProgramFolder(QString::fromUtf8(PELLORA_PROGRAM_DIR));
    // The settings must be in place before the window appears, because the service's endpoints are
    // read from them further down.
    WriteSettings();
    // A failed ASSERT leaves only the function it stands in, so a failure inside WriteSettings has
    // to be asked for here to stop Begin as well.
    if (::testing::Test::HasFatalFailure()) return;
    BoardKitManage::GetInstance()->ShowNoLoginWidget();
    window = Shown<ZrMainWindow>();
    ASSERT_NE(window, nullptr);
    window->resize(1500, 950);
    // The service said where it listens, and the settings name it.
    const ZrLocalService::Endpoints endpoints = ZrLocalService::ConfiguredEndpoints();
    ASSERT_GT(endpoints.apiPort, 0) << "the service did not start";
    ASSERT_TRUE(ZrLocalService::Answers("127.0.0.1", endpoints.apiPort, clientlimits::kConnectMs));
    ASSERT_TRUE(QTest::qWaitFor([] { return Shown<ZrLogin>() != nullptr; }, kWaitMs)) << "no login dialog";
}

void Session::End() {
    // The picture of a failure is taken first, while the window and its service still exist.
    if (::testing::Test::HasFailure()) Step(QStringLiteral("failed"));
    for (auto* service : QCoreApplication::instance()->findChildren<ZrLocalService*>()) service->Stop();
    // Deleting null does nothing, so this also holds for a flow that failed before it had a
    // window.
    delete window.data();
    ServiceClientSettings::Instance().SetAppDir(std::string());
}

bool Session::Settle(int ms) { return desktopfix::Settle(View(), ms); }

QString Session::Step(const QString& name) {
    Settle();
    m_step = name;
    ++m_steps;
    const QString folder = QString::fromUtf8(PELLORA_DESKTOP_SHOTS);
    QDir().mkpath(folder);
    QString file = name;
    // Each run of other characters becomes one underscore, which keeps the name valid as a file
    // name: "four-layer board" gives "four_layer_board".
    file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
    // The step number is padded to two digits so that pictures sort in order: "login typed" as
    // step 3 of flow F gives F_03_login_typed.png.
    m_picture = QStringLiteral("%1/%2_%3_%4.png").arg(folder, m_flow).arg(m_steps, 2, 10, QLatin1Char('0')).arg(file);
    // The windows in front of the main window are part of what the user sees.
    QImage shot = WindowPicture();
    if (window) {
        QPainter painter(&shot);
        // Other visible top-level windows are painted at their place relative to the main window,
        // found through global coordinates. Popup menus and tooltips are left out. The painter
        // ends with this block, before the picture is saved.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != window && w->isVisible() && w->isWindow() && !qobject_cast<QMenu*>(w) &&
                w->windowType() != Qt::ToolTip)
                painter.drawImage(window->mapFromGlobal(w->mapToGlobal(QPoint(0, 0))), w->grab().toImage());
    }
    // The pictures are for a look: written fast (see SavePng).
    SavePng(shot, m_picture);
    std::fprintf(stderr, "[ desktop  ] step %d '%s': %s\n", m_steps, qPrintable(name), qPrintable(m_picture));
    return m_picture;
}

std::string Session::At() const {
    return QStringLiteral("at step %1 '%2', picture %3").arg(m_steps).arg(m_step, m_picture).toStdString();
}

bool Session::LogIn(const QString& email, const QString& password, bool remember) {
    if (!QTest::qWaitFor([] { return Shown<ZrLogin>() != nullptr; }, kWaitMs)) return false;
    ZrLogin* login = Shown<ZrLogin>();
    const ZrLoginForm& form = login->Form();
    form.lineEdit->clear();
    QTest::keyClicks(form.lineEdit, email);
    form.lineEdit_2->clear();
    QTest::keyClicks(form.lineEdit_2, password);
    // A click toggles the box, so it is clicked only when its state differs from the wanted one.
    if (form.checkBox->isChecked() != remember) QTest::mouseClick(form.checkBox, Qt::LeftButton);
    Step(QStringLiteral("login typed"));
    QTest::mouseClick(form.btn_ok, Qt::LeftButton);
    // Both conditions are needed: the login state may turn to 1 while the dialog is still in front
    // of the window. A refused login runs into the timeout and returns false.
    if (!QTest::qWaitFor([] { return ZrNetConnect::GetInstance()->GetLoginState() == 1 && !Shown<ZrLogin>(); },
                         kWaitMs))
        return false;
    SkipTutorial();
    return true;
}

void Session::SkipTutorial() {
    // Looks through the visible windows other than the main one for a visible button with the text
    // "Skip", and gives null when there is none.
    const auto skip = [this]() -> QPushButton* {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || w == window) continue;
            for (QPushButton* button : w->findChildren<QPushButton*>())
                if (button->isVisible() && button->text() == QStringLiteral("Skip")) return button;
        }
        return nullptr;
    };
    // The tutorial shows as a user's first login ends.
    if (ZrNetConnect::GetInstance()->IsFirstLogin())
        QTest::qWaitFor([&skip] { return skip() != nullptr; }, kWaitMs);
    else
        Settle();
    // A guarded pointer, since the click may delete the tutorial along with its button; the wait
    // below takes a deleted button and a hidden one alike as closed. Without a tutorial there is
    // nothing to do.
    QPointer<QPushButton> button = skip();
    if (!button) return;
    Step(QStringLiteral("tutorial"));
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::qWaitFor([button] { return !button || !button->isVisible(); }, kWaitMs);
}

void Session::ClickMenu(QMenuBar* bar, QMenu* menu, QAction* action) {
    ASSERT_NE(bar, nullptr);
    ClickAt(bar, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, kWaitMs)) << At();
    Step(menu->title() + QStringLiteral(" menu"));
    ASSERT_TRUE(action->isEnabled()) << action->text().toStdString() << " " << At();
    const QRect place = menu->actionGeometry(action);
    // A menu gives an empty rectangle for an action it does not show, so this catches hidden
    // entries before a click lands elsewhere.
    ASSERT_TRUE(place.isValid()) << action->text().toStdString() << " " << At();
    ClickAt(menu, place.center());
}

void Session::ClickTool(QAction* action) {
    // A toolbar without the action yields null and the search goes on; the first button found is
    // clicked, and the failure at the end is reached only when no toolbar has one.
    for (QToolBar* bar : Audit()->findChildren<QToolBar*>())
        if (QWidget* button = bar->widgetForAction(action)) {
            ASSERT_TRUE(button->isVisible() && button->isEnabled()) << action->toolTip().toStdString() << " " << At();
            ClickAt(button, button->rect().center());
            return;
        }
    FAIL() << "no toolbar button for " << action->toolTip().toStdString() << " " << At();
}

void Session::OpenThroughDialog(const QString& folder, const QStringList& names) {
    // The answer is arranged before the click, because a modal dialog can keep the click from
    // returning until it is closed.
    AnswerFileDialog(folder, names);
    ClickMenu(Audit()->menuBar(), Audit()->menuFile, Audit()->actOpen);
}

void Session::AnswerFileDialog(const QString& folder, const QStringList& names) {
    // Folder and names are captured by value, as the answer runs later, when the caller's
    // arguments may be gone.
    WhenShown<QFileDialog>([this, folder, names](QFileDialog* dialog) {
        Step(QStringLiteral("open dialog"));
        dialog->setDirectory(folder);
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // Without its name field the dialog cannot be answered, so it is dismissed rather than
        // left open to block the flow.
        if (!edit) return dialog->reject();
        // One name is typed as it is; several are each put in quotes with a space after, as in
        // "a.pho" "b.drl", the form in which a file dialog takes more than one.
        QString typed = names.size() == 1 ? names.first() : QString();
        if (names.size() > 1)
            for (const QString& name : names) typed += QStringLiteral("\"%1\" ").arg(name);
        // A save dialog proposes a name: the typed one replaces it.
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        Step(QStringLiteral("names typed"));
        // The dialog takes the key at once (a question it asks, such as
        // whether to replace a file, is answered within it).
        QPointer<QFileDialog> left(dialog);
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::sendPostedEvents();
        // A dialog that took the names as a folder to enter stays: it is
        // closed, so that the flow fails on its check instead of waiting.
        if (left && left->isVisible()) left->reject();
    });
}

void Session::DropOnWindow(const QString& path) {
    ZrAuditWidget* audit = Audit();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    // The drop lands on the middle of the view, but the events go to the audit widget, so the
    // point is given in that widget's coordinates.
    const QPoint at = View()->mapTo(audit, View()->rect().center());
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once, so the data on the stack outlives both events. The enter comes
    // before the drop, as in a real drag.
    QApplication::sendEvent(audit, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(audit, &drop);
}

bool Session::OpenAndWait(const QString& folder, const QStringList& names) {
    ZrGLWidget* view = View();
    if (!view) return false;
    // The spy listens before the dialog opens, so that a load ending quickly is still noticed.
    QSignalSpy done(view, &ZrGLWidget::CloseProgressDlg);
    OpenThroughDialog(folder, names);
    // An archive's load may end before the spy hears of it: a design with
    // layers in a view that is ready and not loading has been loaded too.
    const bool loaded = QTest::qWaitFor(
        [&done, view] {
            ZrJob* job = view->winMsg->workspace ? view->winMsg->workspace->GetCurJob() : nullptr;
            return !done.isEmpty() || (view->winMsg->ready && !view->IsLoading() && job && !job->GetLayers().empty());
        },
        120000);
    if (!loaded) return false;
    // The progress dialog's closing does not by itself mean the view is ready, so readiness is
    // waited for separately.
    return QTest::qWaitFor([view] { return view->winMsg->ready && !view->IsLoading(); }, 60000);
}

bool Session::OpenInNewTab(const QString& folder, const QStringList& names) {
    ZrAuditWidget* audit = Audit();
    // Counted before the click, so that the wait can tell the new tab from those already open.
    const int tabs = audit->tabWidget->count();
    ClickMenu(audit->menuBar(), audit->menuFile, audit->actNew);
    if (!QTest::qWaitFor([audit, tabs] { return audit->tabWidget->count() > tabs && audit->GetCurrentGLWidget(); },
                         kWaitMs))
        return false;
    QTest::qWaitFor([this] { return View()->winMsg->ready; }, kWaitMs);
    Step(QStringLiteral("new tab"));
    return OpenAndWait(folder, names);
}

void Session::AssignShortcut(const QString& row, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    ZrAuditWidget* audit = Audit();
    ClickMenu(audit->menuBar(), audit->menuSetting, audit->actShortcutSetting);
    zrShortcutWidget* editor = audit->shortcutEditor;
    ASSERT_TRUE(QTest::qWaitFor([editor] { return editor && editor->isVisible(); }, kWaitMs)) << At();
    auto* tree = editor->findChild<QTreeWidget*>(QStringLiteral("treeWidget"));
    ASSERT_NE(tree, nullptr) << At();
    const QList<QTreeWidgetItem*> rows = tree->findItems(row, Qt::MatchExactly | Qt::MatchRecursive, 0);
    // The row text must be unique in the whole tree, or the shortcut could go to another command.
    ASSERT_EQ(rows.size(), 1) << row.toStdString() << " " << At();
    QTreeWidgetItem* item = rows.first();
    // An item under a collapsed parent has no visible rectangle to click, so the parent is opened,
    // the item scrolled into view and the layout settled before its place is read.
    if (item->parent()) item->parent()->setExpanded(true);
    tree->scrollToItem(item);
    Settle();
    const QPoint at = tree->visualItemRect(item).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    zrShortcutKeySettingWidget* keys = editor->KeyDialog();
    ASSERT_TRUE(QTest::qWaitFor([keys] { return keys->isVisible(); }, kWaitMs)) << At();
    keys->activateWindow();
    // The key is sent once the key dialog is the active window.
    QTest::qWaitFor([keys] { return keys->isActiveWindow(); }, kWaitMs);
    QTest::keyClick(keys, key, modifiers);
    Step(QStringLiteral("key pressed for ") + row);
    QTest::mouseClick(keys->findChild<QPushButton*>(QStringLiteral("pushButton_ok")), Qt::LeftButton);
    // The expected text is built from key and modifiers together: Key_K with ControlModifier reads
    // "Ctrl+K".
    const QString shown = QKeySequence(static_cast<int>(key) | static_cast<int>(modifiers)).toString();
    EXPECT_EQ(item->text(1), shown) << At();
    Step(QStringLiteral("shortcut set for ") + row);
    QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("pushButton_ok")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([editor] { return !editor->isVisible(); }, kWaitMs)) << At();
}

void Session::PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    window->activateWindow();
    QTest::qWaitFor([this] { return window->isActiveWindow(); }, kWaitMs);
    // Keys go to the widget that has the focus once the window is active, or to the window itself
    // when none has it.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.data();
    QTest::keyClick(target, key, modifiers);
}

QPoint Session::ViewPointOf(const AcGePoint2d& board) const {
    ZrContext* context = View()->winMsg->workspace->GetActiveContext();
    const BoundBox box = context->GetViewMatrix();
    const double pixel = context->GetPixelWidth();
    const qreal ratio = View()->devicePixelRatioF();
    // Board y grows upwards and view y downwards, hence maxy minus y. Dividing by the pixel width
    // gives device pixels, and by the ratio the view's own units: with minx 0, maxy 100, pixel 0.5
    // and ratio 2, board point (30, 80) becomes (30, 20).
    return QPoint(static_cast<int>(std::lround((board.x - box.minx) / pixel / ratio)),
                  static_cast<int>(std::lround((box.maxy - board.y) / pixel / ratio)));
}

AcGePoint2d Session::BoardPointAt(const QPoint& at) const {
    const qreal ratio = View()->devicePixelRatioF();
    // The opposite direction to ViewPointOf: the view's units are scaled up to device pixels
    // before the context converts them.
    return View()->winMsg->workspace->GetActiveContext()->Window2View(AcGePoint2d(at.x() * ratio, at.y() * ratio));
}

void Session::ClickBoard(const QPoint& at) {
    // The board is drawn in a window of its own, so the mouse events go to that window and not to
    // the view widget.
    QWindow* board = View()->BoardWindow();
    QTest::mouseMove(board, at);
    QTest::mouseClick(board, Qt::LeftButton, Qt::NoModifier, at);
    // The view tells a click from a double click after a short delay.
    QTest::qWaitFor([this] { return !View()->SingleClickPending(); }, kWaitMs);
    Settle();
}

ZrAuditWidget* Session::Audit() const {
    // Null once the window is gone; View, Job and Frame pass this on as a null pointer or an empty
    // picture.
    return window ? qobject_cast<ZrAuditWidget*>(window->TabWidget()->AuditWindow()) : nullptr;
}

ZrGLWidget* Session::View() const {
    ZrAuditWidget* audit = Audit();
    return audit ? audit->GetCurrentGLWidget() : nullptr;
}

ZrJob* Session::Job() const {
    ZrGLWidget* view = View();
    return view ? view->winMsg->workspace->GetCurJob() : nullptr;
}

QImage Session::Frame() const {
    ZrGLWidget* view = View();
    return view ? view->BoardWindow()->Frame() : QImage();
}

QImage Session::WindowPicture() const {
    if (!window) return QImage();
    QImage shot = window->grab().toImage();
    ZrGLWidget* view = View();
    if (view && view->isVisible()) {
        QPainter painter(&shot);
        // Grabbing the main window renders its widgets but not the board's separate window, so the
        // board's frame is painted in at the view's place, scaled to its size in device pixels.
        painter.drawImage(view->mapTo(window, QPoint(0, 0)),
                          Frame().scaled(view->size() * shot.devicePixelRatio()));
    }
    return shot;
}

}  // namespace desktop
