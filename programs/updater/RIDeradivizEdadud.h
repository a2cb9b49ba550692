#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QVBoxLayout;
class ZRThreadDownLoad;

// The form of the update window: a status line and a progress bar with its
// label, at fixed places on a 600 x 83 panel.
struct RIDeradivizEdadudClass {
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* displaywidget = nullptr;
    QLabel* labelTip = nullptr;
    QLabel* labelProgress = nullptr;
    QProgressBar* progressDown = nullptr;

    void setupUi(QWidget* window);
    void retranslateUi(QWidget* window);
};

// The update window: shows the worker's status texts and download progress
// and, when closed, stops the worker and waits for it.
class RIDeradivizEdadud : public QWidget {
    Q_OBJECT
public:
    // With a worker, the window connects to it and starts it; without one
    // (tests) it only shows what it is told.
    explicit RIDeradivizEdadud(ZRThreadDownLoad* worker);
    ~RIDeradivizEdadud() override;

    const RIDeradivizEdadudClass& Form() const { return ui; }

public Q_SLOTS:
    // The bar at the percent cut to an integer with the text "name:35.50";
    // a negative percent (the total is unknown) gives a busy bar with the
    // file name.
    void downLoadProgress(const QString& name, double percent);
    void setTip(const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    RIDeradivizEdadudClass ui;
    ZRThreadDownLoad* m_worker = nullptr;  // owned
};
