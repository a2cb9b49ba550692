#pragma once

// Fixture of the BOM check tests: the analysis window of the window tests,
// an audit rule file written into its program folder, a small checkable
// BOM, the upload hook recorded, and readers of the result cells.
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <utility>
#include <vector>

#include "deskshell/bom/tests/bom_window_fixture.h"

inline const QString kMessageFour = QStringLiteral("Please set the bom check item in the parameter setting menu first!");

// One upload the full check started.
struct BomUploadSeen {
    QString file;
    int components = 0;
    int errors = 0;
};

// The fixture's parts usable beside another fixture base.
class BomCheckParts {
public:
    // A rule file with the given (key, action) entries after one DFM item.
    static QByteArray RulesWith(const std::vector<std::pair<const char*, int>>& items)
    {
        QByteArray array = R"([{"MinLineWidth":{"action":1,"value":0.1}})";
        for (const auto& [key, action] : items)
            array += QByteArray(",{\"") + key + "\":{\"action\":" + QByteArray::number(action) + "}}";
        return "{\"ZiviDuzor\":{\"1oz\":" + array + "]}}";
    }
    // Heading and nine rows; "C5 C6 C7" states a quantity of 2.
    static QStringList CheckBomLines()
    {
        return {"Designator,Quantity,Value,Footprint", "R1 R2,2,10k,0603", "C1,1,100nF,0402",
                "U1,1,STM32F103,LQFP48",              "R3,1,1k,0603",     "C5 C6 C7,2,10uF,0805",
                "L1,1,4.7uH,1210",                    "D1,1,LED,0805",    "R4,1,4.7k,0603",
                "C8,1,1uF,0603"};
    }

    // A row holds its cells only near the view: the row is scrolled into
    // view first (vertically only).
    static QWidget* cellAt(zrBomFileAnalysis& window, int row, int fromEnd)
    {
        QTableWidget* table = window.ui()->tableWidgetExcelDisplay;
        table->scrollTo(table->model()->index(row, std::max(table->columnAt(0), 0)));
        return table->cellWidget(row, table->columnCount() - fromEnd);
    }
    static QPushButton* resultButton(zrBomFileAnalysis& window, int row, int bit)
    {
        QWidget* cell = cellAt(window, row, 3);
        return cell ? cell->findChild<QPushButton*>(QStringLiteral("pushbutton_%1").arg(bit)) : nullptr;
    }
    static QPushButton* operationButton(zrBomFileAnalysis& window, int row, const char* name)
    {
        QWidget* cell = cellAt(window, row, 1);
        return cell ? cell->findChild<QPushButton*>(QLatin1String(name)) : nullptr;
    }
    static QPushButton* searchButton(zrBomFileAnalysis& window, int row)
    {
        QWidget* cell = cellAt(window, row, 2);
        return cell ? cell->findChild<QPushButton*>(QStringLiteral("pushbuttoncheck")) : nullptr;
    }
    // Shows the window and waits until the table has placed its cell
    // widgets: every row in view holds its three, each on its own cell.
    static void showLaidOut(zrBomFileAnalysis& window, int width = 1400, int height = 560)
    {
        window.resize(width, height);
        window.show();
        // The cart count ticks only where a test drives it.
        window.cartTimer()->stop();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window, eventwaits::kHangMs));
        EXPECT_TRUE(QTest::qWaitFor([&window] { return cellsPlaced(window); }, eventwaits::kHangMs));
    }
    // Whether every row in view of a shown table holds its three cell
    // widgets, each inside its own cell.
    static bool cellsPlaced(zrBomFileAnalysis& window)
    {
        QTableWidget* table = window.ui()->tableWidgetExcelDisplay;
        if (!table->isVisible() || table->rowCount() == 0)
            return true;
        const int top = table->rowAt(0);
        const int bottom = table->rowAt(table->viewport()->height() - 1);
        if (top < 0)
            return false;
        for (int row = top; row <= (bottom < 0 ? table->rowCount() - 1 : bottom); ++row)
            for (int fromEnd = 1; fromEnd <= 3; ++fromEnd) {
                QWidget* cell = cellAt(window, row, fromEnd);
                const QModelIndex index = table->model()->index(row, table->columnCount() - fromEnd);
                if (!cell || !table->visualRect(index).contains(cell->geometry()))
                    return false;
            }
        return true;
    }
    static int rowWithCell(zrBomFileAnalysis& window, int column, const QString& text)
    {
        QTableWidget* table = window.ui()->tableWidgetExcelDisplay;
        for (int r = 0; r < table->rowCount(); ++r)
            if (table->item(r, column) && table->item(r, column)->text() == text)
                return r;
        return -1;
    }
    static void saveShot(QWidget& widget, const QString& name)
    {
        // The cells a redraw replaced go first, as the event loop does.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        EXPECT_TRUE(widget.grab().save(QString::fromUtf8(PELLORA_SCREENSHOT_DIR) + QLatin1Char('/') + name));
    }
};

class BomCheckTest : public BomWindowTest, protected BomCheckParts {
protected:
    void SetUp() override
    {
        BomWindowTest::SetUp();
        window->uploadStarter = [this](const QString& file, int components, int errors) {
            uploads.push_back({file, components, errors});
        };
    }

    void writeRules(const QByteArray& text)
    {
        QFile file(path("sys.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    void loadCheckBom()
    {
        bomFile = writeCsv("check.csv", CheckBomLines());
        window->loadFile(bomFile);
        ASSERT_EQ(table()->rowCount(), 10);
        showLaidOut(*window);
    }
    QString writeLargeBom(int rows)
    {
        QStringList lines = {"Designator,Quantity,Value,Footprint"};
        for (int i = 1; i <= rows; ++i)
            lines << QStringLiteral("R%1 R%2,1,%3k,0603").arg(2 * i).arg(2 * i + 1).arg(i % 97 + 1);
        return writeCsv("large.csv", lines);
    }

    QPushButton* resultButton(int row, int bit) { return BomCheckParts::resultButton(*window, row, bit); }
    QList<QPushButton*> resultButtons(int row)
    {
        QWidget* cell = cellAt(*window, row, 3);
        return cell ? cell->findChildren<QPushButton*>() : QList<QPushButton*>();
    }
    QLabel* resultLabel(int row)
    {
        QWidget* cell = cellAt(*window, row, 3);
        return cell ? cell->findChild<QLabel*>(QStringLiteral("label")) : nullptr;
    }
    QPushButton* operationButton(int row, const char* name) { return BomCheckParts::operationButton(*window, row, name); }
    int rowWithCell(int column, const QString& text) { return BomCheckParts::rowWithCell(*window, column, text); }
    STUFILEDATA* recordWithCell(int column, const QString& text)
    {
        const int row = rowWithCell(column, text);
        return row < 0 ? nullptr : window->recordAtRow(row);
    }
    void saveShot(const QString& name) { BomCheckParts::saveShot(*window, name); }

    std::vector<BomUploadSeen> uploads;
    QString bomFile;
};
