#pragma once

// Shared fixture of the BOM analysis window tests: a window with a fake
// event bridge and a recording usage facade, fixture files in a temporary
// folder, and an answerer that clicks through the message boxes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "deskshell/boardview/ZrWinMsg.h"
#include "deskshell/bom/zrBomFileAnalysis.h"
#include "deskshell/bom/zrComboxHeaderView.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/testsupport/EventWaits.h"
#include "platform/Spreadsheet.h"
#include "platform/testsupport/TestWorkbooks.h"
#include "ui_zrBomFileAnalysis.h"

// Readable failure output of Qt texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// Clicks the first button (or the one asked for, when the box has it) of
// every message box that becomes the active modal widget, and keeps the
// texts and widths it saw.
class BomBoxAnswerer {
public:
    explicit BomBoxAnswerer(QMessageBox::StandardButton preferred = QMessageBox::NoButton) : m_preferred(preferred)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start();
    }
    QStringList texts;
    QList<int> widths;
    QList<int> buttonCounts;

private:
    void answer()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box->buttons().isEmpty())
            return;
        texts << box->text().trimmed();
        widths << box->width();
        buttonCounts << box->buttons().size();
        QAbstractButton* button = m_preferred != QMessageBox::NoButton ? box->button(m_preferred) : nullptr;
        (button ? button : box->buttons().first())->click();
    }
    QMessageBox::StandardButton m_preferred;
    QTimer m_timer;
};

// Reads the first sheet of a workbook with openpyxl: its name, then one
// list of texts per row (empty cells as empty texts).
inline bool ReadWithOpenpyxl(const QString& book, QString& sheetName, QList<QStringList>& rows)
{
    const QString out = book + ".txt";
    const char* script =
        "import sys, openpyxl\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
        "with open(sys.argv[2], 'w', encoding='utf-8') as f:\n"
        "    f.write(ws.title + '\\n')\n"
        "    for row in ws.iter_rows(values_only=True):\n"
        "        f.write('\\t'.join('' if v is None else str(v) for v in row) + '\\n')\n";
    if (platform::testing::RunPython(script, {book.toStdString(), out.toStdString()}) != 0)
        return false;
    QFile file(out);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    if (lines.isEmpty())
        return false;
    sheetName = lines.takeFirst();
    rows.clear();
    for (const QString& line : lines)
        if (!line.isEmpty())
            rows << line.split('\t');
    return true;
}

// One progress report as the window's progress slot received it.
struct BomProgressSeen {
    QString tips;
    double progress;
};

class BomWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        bridge.appDir = dir.path();
        bridge.dataDir = dir.path();
        window = std::make_unique<zrBomFileAnalysis>();
        window->winMsg = &bridge;
        window->usageRecorder = [this](const ZrOperationInfo& record) { usage.push_back(record); };
        window->fileChooser = [this] { return chosenFile; };
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    // A UTF-8 CSV file (with the byte-order mark, so that Chinese cells read
    // back as written) of the given lines.
    QString writeCsv(const QString& name, const QStringList& lines)
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\xEF\xBB\xBF");
        file.write(lines.join(QLatin1Char('\n')).toUtf8());
        file.write("\n");
        return file.fileName();
    }

    // A workbook of the sheets given by name and rows, through the
    // project's workbook layer; the kind follows the ending.
    QString writeBook(const QString& name, const std::vector<std::pair<std::wstring, QStringList>>& sheets)
    {
        const QString file = path(name);
        platform::SpreadsheetBook* book = file.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive)
                                              ? platform::SpreadsheetBook::CreateBinaryBook()
                                              : platform::SpreadsheetBook::CreateXmlBook();
        for (const auto& [sheetName, rows] : sheets) {
            platform::SpreadsheetSheet* sheet = book->AddSheet(sheetName);
            for (int r = 0; r < rows.size(); ++r) {
                const QStringList cells = rows[r].split(QLatin1Char(','));
                for (int c = 0; c < cells.size(); ++c)
                    sheet->WriteStr(r, c, cells[c].toStdWString());
            }
        }
        EXPECT_TRUE(book->Save(file.toStdWString()));
        book->Release();
        return file;
    }

    // The standard small BOM: Designator in B, Quantity in D.
    QString writeStandardBom(const QString& name = QStringLiteral("board.csv"))
    {
        return writeCsv(name, {QStringLiteral("No,Designator,Comment,Quantity"), QStringLiteral("1,R1 R2,10k,2"),
                               QStringLiteral("2,C1,100nF,1"), QStringLiteral("3,U1,STM32,1"),
                               QStringLiteral("4,R3,1k,1"), QStringLiteral("5,C2 C3,10uF,2"),
                               QStringLiteral("6,L1,4.7uH,1")});
    }

    zrCustomizeCombox* combo(int column) const
    {
        return qobject_cast<zrCustomizeCombox*>(window->header()->comboAt(column));
    }
    QStringList comboItems(int column) const
    {
        QStringList items;
        for (int i = 0; i < combo(column)->count(); ++i)
            items << combo(column)->itemText(i);
        return items;
    }
    QTableWidget* table() const { return window->ui()->tableWidgetExcelDisplay; }
    QString cell(int row, int column) const
    {
        QTableWidgetItem* item = table()->item(row, column);
        return item ? item->text() : QString();
    }

    QTemporaryDir dir;
    ZrWinMsg bridge;
    std::unique_ptr<zrBomFileAnalysis> window;
    std::vector<ZrOperationInfo> usage;
    QString chosenFile;
};
