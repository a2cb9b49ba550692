/*
 * Loads a BOM sheet chosen in a dialog or dropped on the window, shows it in the table, and hands
 * the loaded sheet to export and the template dialog. Each load parses into a fresh
 * FileEditOperate on a worker thread, while loadFile waits in a nested event loop so that progress
 * can be drawn. The parser calls back through plain functions that find their window with
 * activeWindow; progress then crosses to the window's thread by a queued signal. The new model
 * replaces fileEdit only after a successful, uncancelled parse, so a failed load leaves the old
 * table in place.
 */
#include "deskshell/bom/zrBomFileAnalysis.h"

#include <exception>

#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QMimeData>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>

#include "deskshell/bom/BomWindowRules.h"
#include "deskshell/bom/zrBomtemplateSetting.h"
#include "deskshell/bom/zrComboxHeaderView.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/shell/ZrMessageBox.h"
#include "ui_zrBomFileAnalysis.h"

namespace {

// The window most recently constructed; the callbacks of a sheet model used
// on the user-interface thread reach their window through it.
std::atomic<zrBomFileAnalysis*> activeBomWindow{nullptr};
// The window whose worker runs on this thread: a load's callbacks reach the
// window that started it, even while another window has been constructed
// or runs its own load.
thread_local zrBomFileAnalysis* workerBomWindow = nullptr;

// The sheet model takes a plain function, which cannot carry a window pointer, so the window is
// looked up at each call. During a load this runs on the worker thread; with no window alive the
// report is dropped.
void onParseProgress(int stage, int step, double percent)
{
    if (zrBomFileAnalysis* window = zrBomFileAnalysis::activeWindow())
        window->reportProgress(stage, step, percent);
}

// Without a window the answer is false, so a parse with nobody to cancel it runs on.
bool onStopAsked()
{
    zrBomFileAnalysis* window = zrBomFileAnalysis::activeWindow();
    return window && window->isStopRequested();
}

const char* const kBlueButtonHover =
    "background-color: rgb(7, 129, 209); border-width: 1px; border-style: solid; "
    "border-color: rgb(0, 147, 221); border-radius: 5px;";

// Both texts go into one arg call, so %1 and %2 are filled in a single pass. The hover look is the
// same for either background.
QString AnalysisButtonStyle(bool blue)
{
    const QString background = blue ? QStringLiteral("#169bd5") : QStringLiteral("rgb(255, 28, 225)");
    return QStringLiteral("QPushButton#pushButtonBomAnalysis{background-color: %1; color: #ffffff; border: none; "
                          "border-radius: 5px;}\nQPushButton#pushButtonBomAnalysis:hover{%2}")
        .arg(background, QLatin1String(kBlueButtonHover));
}

bool IsBomFilePath(const QString& path)
{
    // ".xlsx" holds ".xls", so two of the three names suffice.
    return path.contains(QLatin1String(".xls"), Qt::CaseInsensitive) ||
           path.contains(QLatin1String(".csv"), Qt::CaseInsensitive);
}

}  // namespace

// The worker's own window takes precedence. If window B is constructed while A is loading, a
// callback on A's worker still gets A, while the user-interface thread gets B. The result is null
// when neither is set.
zrBomFileAnalysis* zrBomFileAnalysis::activeWindow()
{
    return workerBomWindow ? workerBomWindow : activeBomWindow.load();
}

// The order matters near the end: the timers and the progress dialog must exist before wireSignals
// connects to them. An empty sheet model is made here too, so fileEdit is not null before the
// first load.
zrBomFileAnalysis::zrBomFileAnalysis(QWidget* parent) : ZrDialog(parent)
{
    form = new Ui_zrBomFileAnalysis;
    form->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    fileEdit = std::make_unique<FileEditOperate>();
    form->tableWidgetExcelDisplay->setShowGrid(true);
    form->tableWidgetExcelDisplay->setContextMenuPolicy(Qt::CustomContextMenu);
    form->tableWidgetExcelDisplay->verticalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    headerView = new zrComboxHeaderView(form->tableWidgetExcelDisplay);
    headerView->hide();
    buildColumnCatalogue(*fileEdit);

    // File choice, usage records and uploads go through replaceable function members, so the
    // methods that use them need not know about dialogs or the network. An empty fileChooser
    // counts as a cancelled choice in loadBomFile.
    fileChooser = [this] {
        return QFileDialog::getOpenFileName(this, tr("Select BOM File"), QString(),
                                            tr("BOM File (*.xls *.xlsx *.csv)"));
    };
    usageRecorder = [](const ZrOperationInfo& record) { ZrNetConnect::GetInstance()->AddOperationRecord(record); };
    uploadStarter = [this](const QString& file, int components, int errors) {
        startUploadWorker(file, components, errors);
    };
    uploadServices = NetworkUploadServices();
    saveFileChooser = [this](const QString& caption, const QString& name, const QString& filter) {
        return QFileDialog::getSaveFileName(this, caption, name, filter);
    };

    form->pushButtonFunIntroduction->setStyleSheet(
        QStringLiteral("background-color: transparent;text-align:bottom;border: none;color:%1;")
            .arg(QStringLiteral("#0000FF")));
    setAcceptDrops(true);
    form->stackedWidget->setCurrentIndex(0);
    installCallbacks(*fileEdit);
    form->comboBoxSheetName->hide();
    form->pushButtonShopping->SetText(tr("Shopping"));
    form->pushButtonShopping->SetCountText(QStringLiteral("0"));
    if (QLabel* badge = form->pushButtonShopping->GetLabel(1))
        badge->setStyleSheet(QStringLiteral("border-image: url(:/icon/img/bubblenum.png);color:#FFFFFF;"));
    form->pushButtonShopping->SetImage(QStringLiteral(":/icon/img/shoppingcart.png"));
    cartCountTimer = new QTimer(this);
    blinkTimer = new QTimer(this);
    updateWindowTitle(QString());
    activeBomWindow.store(this);

    setUpProgressDialog();
    wireSignals();

    form->pushButtonBomTemplate->hide();
    form->radioButtonDefaultSort->setChecked(true);
    installEventFilter(this);
    setBtnStyle(true);
}

zrBomFileAnalysis::~zrBomFileAnalysis()
{
    // A load still running keeps using its model and the callbacks that
    // reach this window: wait for it before anything goes.
    if (worker.joinable())
        worker.join();
    // The upload workers hold copies and the shared ledger only; they are
    // waited for so that none outlives the program's network objects.
    waitForUploads();
    // The pointer is cleared only if it still names this window; a window constructed later has
    // replaced it and must stay registered. The exchange overwrites its first argument on failure,
    // hence the local copy of this.
    zrBomFileAnalysis* self = this;
    activeBomWindow.compare_exchange_strong(self, nullptr);
    // The table goes after this body: its scrolls and resizes no longer
    // reach the window.
    QTableWidget* table = form->tableWidgetExcelDisplay;
    disconnect(table->verticalScrollBar(), nullptr, this, nullptr);
    table->viewport()->removeEventFilter(this);
    // This frees just the structure of widget pointers. The widgets are children of the window and
    // are deleted by the base class after this body.
    delete form;
}

void zrBomFileAnalysis::setUpProgressDialog()
{
    progressDialog = new QProgressDialog(this);
    // A new QProgressDialog starts a timer that shows it by itself after a few seconds. The reset
    // stops that timer, so the dialog appears only when a load shows it.
    progressDialog->reset();
    progressDialog->setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    // Window-modal: while a load runs nothing else of this window can reach
    // the sheet model.
    progressDialog->setWindowModality(Qt::WindowModal);
    progressCancelButton = new QPushButton(progressDialog);
    progressCancelButton->setText(tr("Cancel"));
    progressDialog->setCancelButton(progressCancelButton);
    progressDialog->setRange(0, 100);
    progressDialog->setMinimumWidth(520);
    progressDialog->setMinimumHeight(140);
    progressDialog->hide();
}

// Called once, from the constructor. A second call would connect every slot again and run it twice
// per signal.
void zrBomFileAnalysis::wireSignals()
{
    auto* table = form->tableWidgetExcelDisplay;
    connect(form->pushButtonLoadFile, &QPushButton::clicked, this, &zrBomFileAnalysis::loadBomFile);
    connect(form->pushButtonLoadBomFile, &QPushButton::clicked, this, &zrBomFileAnalysis::loadBomFile);
    connect(form->comboBoxSheetName, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &zrBomFileAnalysis::sheetNameIndexChanged);
    connect(table, &QWidget::customContextMenuRequested, this, &zrBomFileAnalysis::showWidgetExcelMenu);
    connect(table->verticalHeader(), &QWidget::customContextMenuRequested, this,
            &zrBomFileAnalysis::showWidgetExcelMenu);
    connect(table, &QTableWidget::itemChanged, this, &zrBomFileAnalysis::itemWidgetExcelChanged);
    // Rows that scroll into view get their result-column cells; the view's
    // resizes come through the event filter.
    connect(table->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { showCellsNearViewport(); });
    connect(form->pushButtonBomAnalysis, &QPushButton::clicked, this, &zrBomFileAnalysis::checkAllBom);
    connect(form->pushButtonExport, &QPushButton::clicked, this, &zrBomFileAnalysis::openBomTemplateSetting);
    connect(this, &zrBomFileAnalysis::openSearchHtml, this, &zrBomFileAnalysis::openSearchDlg);
    connect(form->pushButtonBomTemplate, &QPushButton::clicked, this, &zrBomFileAnalysis::openBomTemplateSetting);
    connect(form->pushButtonShopping, &QPushButton::clicked, this, &zrBomFileAnalysis::openShoppingCar);
    connect(form->pushButtonOrderOline, &QPushButton::clicked, this, &zrBomFileAnalysis::bomOnline);
    connect(form->pushButtonReturn, &QPushButton::clicked, this, &zrBomFileAnalysis::returnHome);
    connect(form->pushButtonFunIntroduction, &QPushButton::clicked, this, &zrBomFileAnalysis::functionIntroduction);
    connect(form->labelBom, &QLabel::linkActivated, this, &zrBomFileAnalysis::linkActivated);
    connect(form->labelbomCase, &QLabel::linkActivated, this, &zrBomFileAnalysis::linkActivatedBomCase);
    connect(form->labelIntrduction, &QLabel::linkActivated, this, &zrBomFileAnalysis::linkActivatedIntroduction);
    connect(cartCountTimer, &QTimer::timeout, this, &zrBomFileAnalysis::sendShoppingNum);
    connect(blinkTimer, &QTimer::timeout, this, &zrBomFileAnalysis::updateBomStatus);
    // Reports come from the worker: queued onto this window's thread.
    connect(this, &zrBomFileAnalysis::sendRefreshProgress, this, &zrBomFileAnalysis::setProgress,
            Qt::QueuedConnection);
    connect(progressDialog, &QProgressDialog::canceled, this, &zrBomFileAnalysis::stopProgress);
    connect(form->radioButtonDefaultSort, &QRadioButton::clicked, this, &zrBomFileAnalysis::defaultSort);
    connect(form->radioButtonFaultSort, &QRadioButton::clicked, this, &zrBomFileAnalysis::errorSort);
}

// Every model needs this, the empty first one as well as each one made by loadFile, because the
// callbacks belong to the model and go away with it.
void zrBomFileAnalysis::installCallbacks(FileEditOperate& model) const
{
    model.SetSearchDataByPartNumber(&onSearchPartNumber);
    model.SetStopCurProcess(&onStopAsked);
    model.SetRefreshProgress(&onParseProgress);
}

// The repaint draws the new colour at once instead of waiting for the event loop to get to it.
void zrBomFileAnalysis::setBtnStyle(bool s)
{
    form->pushButtonBomAnalysis->setStyleSheet(AnalysisButtonStyle(s));
    form->pushButtonBomAnalysis->repaint();
}

void zrBomFileAnalysis::loadBomFile()
{
    blinkCheckButton = false;
    const QString path = fileChooser ? fileChooser() : QString();
    if (path.isEmpty())
        return;
    loadFile(QDir::toNativeSeparators(path));
}

void zrBomFileAnalysis::sheetNameIndexChanged(int)
{
    // The sheet is always chosen by name when the file loads; the sheet
    // combo stays hidden and empty.
}

// Returns only when the load has ended, but events are handled meanwhile, so the window may be
// destroyed before parseOnWorker comes back. A cancelled load ends silently and a failed one with
// a message; in both cases the parsed model is dropped and fileEdit is not touched.
void zrBomFileAnalysis::loadFile(const QString& path)
{
    if (path.isEmpty())
        return;
    // Cleared before the worker starts: a stop left over from an earlier cancelled load would
    // otherwise apply to this one.
    stopRequested.store(false);
    bomFilePath = path;
    // A fresh model: the shown one stays untouched until the new file parsed.
    auto model = std::make_unique<FileEditOperate>();
    buildColumnCatalogue(*model);
    installCallbacks(*model);
    model->SetBomParamter(path.toStdWString(), 0);
    std::vector<std::wstring> names;
    FileEditOperate::GetExcelSheetName(path.toStdWString(), names);
    const int sheet = bomwindow::ChooseBomSheet(names);
    // A negative index means that no sheet was chosen; the name is then not set on the model.
    if (sheet >= 0) {
        model->SetSheetName(names[static_cast<size_t>(sheet)].c_str());
        sheetName = QString::fromStdWString(names[static_cast<size_t>(sheet)]);
    }

    // Closing the dialog still cancels the load, even with the button hidden.
    progressCancelButton->hide();
    // Also clears the cancelled state of the previous load, so the wasCanceled test below speaks
    // for this load alone.
    progressDialog->reset();
    progressDialog->setWindowTitle(tr("File Load"));
    progressDialog->setLabelText(QString());
    progressDialog->showNormal();

    QPointer<zrBomFileAnalysis> self(this);
    // Stays -1, a failure, unless the worker delivers a status; 0 alone means success.
    int result = -1;
    model = parseOnWorker(std::move(model), result);
    // The window is tested first, because progressDialog is a member and must not be read once the
    // window has gone.
    if (!self || progressDialog->wasCanceled())
        return;
    if (result != 0) {
        // Reaching the maximum makes the progress dialog reset and hide itself, so it does not
        // stay behind the message.
        progressDialog->setValue(100);
        showMessage(tr("BOM file parsing failed. Please download the BOM template first and fill in the BOM "
                       "according to it."));
        return;
    }
    showLoadedModel(std::move(model), path);
}

// Runs the work on the worker thread and keeps this thread's events going until it is done.
// Returns false if the window was destroyed during the wait; the caller must then touch no member.
bool zrBomFileAnalysis::runOnWorker(const std::function<void()>& work)
{
    // Assigning to a std::thread that is still joinable ends the program, so the previous thread
    // is joined first.
    if (worker.joinable())
        worker.join();
    QEventLoop loop;
    // Queued, because the signal comes from the worker. If the work finishes before loop.exec
    // starts, the quit waits in the event queue and is not lost.
    connect(this, &zrBomFileAnalysis::quitLoop, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    // A window destroyed meanwhile (its destructor waits for the worker)
    // still ends the wait.
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    // The thread-local pointer is set for the length of the work, so callbacks made inside it find
    // this window. The signal comes last, when the work no longer needs anything.
    worker = std::thread([this, work] {
        workerBomWindow = this;
        work();
        workerBomWindow = nullptr;
        Q_EMIT quitLoop();
    });
    QPointer<zrBomFileAnalysis> self(this);
    loop.exec();
    if (!self)
        return false;
    // Joining also makes what the worker wrote, such as the parse status, visible to this thread
    // before the caller reads it.
    if (worker.joinable())
        worker.join();
    return true;
}

// The model stays owned by this frame while the worker uses a bare pointer to it. That holds even
// if the window is destroyed: its destructor joins the worker before the wait here ends, so the
// model is freed after its last use. Null is then returned and result keeps the caller's value.
std::unique_ptr<FileEditOperate> zrBomFileAnalysis::parseOnWorker(std::unique_ptr<FileEditOperate> model,
                                                                  int& result)
{
    FileEditOperate* parsed = model.get();
    // The work is copied into the worker: it must not refer to this frame
    // once the window has gone.
    auto status = std::make_shared<int>(-1);
    // A load that fails by an exception (memory run out on a hostile file)
    // is a failed load, shown as one: an exception must not leave the worker.
    const auto parse = [parsed, status] {
        try {
            *status = parsed->ParseData();
        } catch (const std::exception&) {
            *status = -2;
        }
    };
    if (!runOnWorker(parse))
        return nullptr;
    result = *status;
    return model;
}

void zrBomFileAnalysis::showLoadedModel(std::unique_ptr<FileEditOperate> model, const QString& path)
{
    // Read before the move below, which leaves model null.
    const bool truncated = model->IsTruncated();
    rowRecords.clear();
    fileEdit = std::move(model);
    if (form->stackedWidget->currentIndex() == 0)
        form->stackedWidget->setCurrentIndex(1);
    refreshTable(false);
    updateWindowTitle(path);
    ZrOperationInfo record(54, 0, 0, 0, 0);
    record.bomMd5 = ZrNetConnect::GetFileMd5(path);
    if (usageRecorder)
        usageRecorder(record);
    // Shown last, since the message box blocks until it is closed; the table and title already
    // show the new file behind it.
    if (truncated)
        showMessage(tr("The BOM sheet is larger than 3000 rows or 60 columns; only the first 3000 rows and 60 "
                       "columns were loaded."));
}

void zrBomFileAnalysis::showMessage(const QString& text)
{
    ZrMessageBox box(this);
    box.addButton(QMessageBox::Ok);
    box.setBoxWidth(450);
    box.setText(text);
    box.exec();
}

void zrBomFileAnalysis::setProgress(QString, QString tips, double progress)
{
    // Reports are queued, so some may arrive after the dialog was closed or cancelled; they are
    // dropped here.
    if (!progressDialog->isVisible())
        return;
    progressDialog->setLabelText(tips);
    // The fraction is cut off, not rounded: 99.7 gives 99, so the dialog does not reach its
    // maximum of 100 and close early.
    progressDialog->setValue(static_cast<int>(progress));
}

// Raises a flag and does not interrupt the worker. The dialog disappears at once, but loadFile
// goes on waiting until ParseData returns, then discards the model.
void zrBomFileAnalysis::stopProgress()
{
    stopRequested.store(true);
}

// Called on the parsing thread during a load, so it touches no widget and only emits; setProgress
// does the drawing on the window's thread.
void zrBomFileAnalysis::reportProgress(int stage, int step, double percent)
{
    const bomwindow::ProgressTexts texts = bomwindow::ProgressTextsOf(stage, step);
    Q_EMIT sendRefreshProgress(*texts.winText ? tr(texts.winText) : QString(),
                               *texts.tips ? tr(texts.tips) : QString(), percent);
}

void zrBomFileAnalysis::updateWindowTitle(const QString& path)
{
    QString title = tr("Bom File Analysis");
    if (!path.isEmpty())
        title += QLatin1Char('-') + path;
    setWindowTitle(title);
}

void zrBomFileAnalysis::dragEnterEvent(QDragEnterEvent* event)
{
    // Any dragged list of files or links is accepted here; the file name is checked at the drop.
    if (event->mimeData()->hasFormat(QStringLiteral("text/uri-list")))
        event->acceptProposedAction();
    else
        event->ignore();
}

void zrBomFileAnalysis::dragMoveEvent(QDragMoveEvent* event)
{
    event->setDropAction(Qt::MoveAction);
}

void zrBomFileAnalysis::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty())
        return;
    // Only the first of several dropped files is loaded. A link that is not a local file gives an
    // empty path, which the name check turns away.
    const QString path = urls.first().toLocalFile();
    if (IsBomFilePath(path))
        loadFile(path);
}

// Turns the wanted column titles into table column indexes by comparing them with the texts chosen
// in the header combos, then lets the model write the file. False for an empty list, otherwise the
// model's own result.
bool zrBomFileAnalysis::exportBomFile(QString filePath, QStringList listCol, int fileType, int exportTitleFlag)
{
    if (listCol.isEmpty())
        return false;
    // The last three table columns are left out of the search: with 10 columns, indexes 0 to 6 are
    // looked at.
    const int fileColumns = form->tableWidgetExcelDisplay->columnCount() - 3;
    std::vector<int> columns;
    for (const QString& name : listCol) {
        int found = -1;
        // The search stops at the first match, so when two combos show the same title the leftmost
        // column is exported.
        for (int i = 0; i < fileColumns && found < 0; ++i) {
            QComboBox* combo = headerView->comboAt(i);
            if (combo && combo->currentText() == name)
                found = i;
        }
        // A title that was not found is kept as -1, so the list stays as long as listCol and in
        // its order.
        columns.push_back(found);
    }
    return fileEdit->ExportBomData(columns, filePath.toStdWString(), fileType, exportTitleFlag);
}

void zrBomFileAnalysis::openBomTemplateSetting()
{
    blinkCheckButton = false;
    // Made on first use and kept for later calls; as a child of the window it is deleted with it.
    if (!templateDialog)
        templateDialog = new zrBomtemplateSetting(this);
    // Every load replaces the sheet model: the dialog gets the current one.
    templateDialog->setBomContext(fileEdit.get(), this);
    templateDialog->fillDefaultRows();
    templateDialog->exec();
}
